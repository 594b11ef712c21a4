// Building a call descriptor from the Return and argument entries of an action.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call/CallSession.h"
#include "call/EntryGrammar.h"
#include "call/FunctionCall.h"
#include "call/RecordingInstaller.h"

namespace {

using FunctionCall = CallSessionTest;

// An accepted Return entry and what it sets. The property is the name without its outer brackets,
// and type is 0 as a filler where the result goes to no property.
struct ReturnCase {
  const char* entry;
  bool toProperty;
  const char* property;
  int type;
};

// Only the first and the last bracket are taken off, so "[A][B]" names the property "A][B", and
// "[]" is accepted with an empty name. An empty entry and "void" both mean that the result is
// dropped.
const ReturnCase kAcceptedReturns[] = {
    {"", false, "", 0},
    {"void", false, "", 0},
    {"[R], NUMBER", true, "R", TYPE_NUMBER},
    {"[R],STRING", true, "R", TYPE_STRING},
    {"[R], POINTER", true, "R", TYPE_POINTER},
    {"[R], null_pointer", true, "R", TYPE_NULL_POINTER},
    {"[R], NUMBER and more", true, "R", TYPE_NUMBER},
    {"[], NUMBER", true, "", TYPE_NUMBER},
    {"[A][B], NUMBER", true, "A][B", TYPE_NUMBER},
};

TEST_F(FunctionCall, AcceptsReturnEntries) {
  // A new call for every row keeps the property set by one entry from showing up in the check of
  // the next.
  for (const ReturnCase& c : kAcceptedReturns) {
    CFunctionCall call(Handle());
    call.SetReturn(c.entry);
    EXPECT_EQ(call.ReturnsToProperty(), c.toProperty) << "\"" << c.entry << "\"";
    EXPECT_EQ(call.ReturnProperty(), c.property) << "\"" << c.entry << "\"";
    // The type has a meaning only when there is a property to write, so it is not compared for the
    // void rows.
    if (c.toProperty) {
      EXPECT_EQ(call.ReturnType(), c.type) << "\"" << c.entry << "\"";
    }
  }
  CFunctionCall call(Handle());
  call.SetReturn(nullptr);
  EXPECT_FALSE(call.ReturnsToProperty());
}

// The text is the field that was refused, not the whole entry. Both the Return table and the
// argument table use this type.
struct FailureCase {
  const char* entry;
  std::int32_t kind;
  const char* text;
};

// The property field is judged before the type: "VOID" has no type either, yet it fails as not
// being a property. "[R]" passes the first check and then fails on its empty type. Only the
// lower-case "void" stands for no result.
const FailureCase kRefusedReturns[] = {
    {"VOID", FAIL_RETURN_NOT_PROPERTY, "VOID"},
    {"Void", FAIL_RETURN_NOT_PROPERTY, "Void"},
    {"R, NUMBER", FAIL_RETURN_NOT_PROPERTY, "R"},
    {"[R] , NUMBER", FAIL_RETURN_NOT_PROPERTY, "[R] "},
    {" [R], NUMBER", FAIL_RETURN_NOT_PROPERTY, " [R]"},
    {"[R, NUMBER", FAIL_RETURN_NOT_PROPERTY, "[R"},
    {", NUMBER", FAIL_RETURN_NOT_PROPERTY, ""},
    {"void ", FAIL_RETURN_NOT_PROPERTY, "void "},
    {"[it's], NUMBER", FAIL_RETURN_NOT_PROPERTY, "[it"},
    {"[R]", FAIL_UNKNOWN_TYPE, ""},
    {"[R], ", FAIL_UNKNOWN_TYPE, ""},
    {"[R], number", FAIL_UNKNOWN_TYPE, "number"},
    {"[R], void", FAIL_UNKNOWN_TYPE, "void"},
    {"[R], NUMBER,", FAIL_UNKNOWN_TYPE, "NUMBER,"},
    {"[R], Null_pointer", FAIL_UNKNOWN_TYPE, "Null_pointer"},
};

TEST_F(FunctionCall, RefusesReturnEntries) {
  for (const FailureCase& c : kRefusedReturns) {
    CFunctionCall call(Handle());
    CZelkException failure = RaisedFailure([&] { call.SetReturn(c.entry); });
    EXPECT_EQ(failure.kind, c.kind) << "\"" << c.entry << "\"";
    EXPECT_STREQ(failure.text.c_str(), c.text) << "\"" << c.entry << "\"";
  }
}

// Covers the directions and types side by side. The properties GREETING, SEVEN and HEXNUM are not
// set here; they come with the session's package and read as "Hello World", 7 and 31.
TEST_F(FunctionCall, BuildsArgumentsInEntryOrder) {
  CFunctionCall call(Handle());
  call.AddArgument("in, MsiHandle, NUMBER");
  call.AddArgument("in, [GREETING], STRING");
  // The word of an out STRING points to an empty text: the property's present value is not passed
  // in, unlike with inout.
  call.AddArgument("out, [OUTTEXT], STRING");
  call.AddArgument("inout, [SEVEN], POINTER");
  call.AddArgument("in, 0x10, NUMBER");
  call.AddArgument("in, 0, null_pointer");
  call.AddArgument("in,\"Hello World\",STRING");
  call.AddArgument("in, [SEVEN], NUMBER extra");
  // An out NUMBER takes a literal and pushes it by value, whereas an out STRING or POINTER with a
  // literal is refused, as the table of refused arguments shows.
  call.AddArgument("out, 5, NUMBER");
  // A null_pointer argument pushes the number its value gives, so it is not zero by itself: here
  // HEXNUM makes it 31, while the literal 0 above gives a zero word.
  call.AddArgument("inout, [HEXNUM], null_pointer");

  const std::vector<ArgWord>& words = call.ArgumentWords();
  // Stops the test if the count is wrong, because the lines below index the vector without a range
  // check.
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[0], static_cast<ArgWord>(Handle()));
  EXPECT_EQ(TextAt(words[1]), "Hello World");
  EXPECT_EQ(TextAt(words[2]), "");
  // A POINTER word is the address of a 32-bit integer that holds the value, where a NUMBER word
  // would be the 7 itself.
  EXPECT_EQ(*reinterpret_cast<const std::int32_t*>(words[3]), 7);
  EXPECT_EQ(words[4], 16u);
  EXPECT_EQ(words[5], 0u);
  EXPECT_EQ(TextAt(words[6]), "Hello World");
  EXPECT_EQ(words[7], 7u);
  EXPECT_EQ(words[8], 5u);
  EXPECT_EQ(words[9], 31u);
}

TEST_F(FunctionCall, StartsEmpty) {
  CFunctionCall call(Handle());
  EXPECT_TRUE(call.ArgumentWords().empty());
  EXPECT_FALSE(call.ReturnsToProperty());
  EXPECT_TRUE(call.DebuggerSettingsPath().empty());
  EXPECT_TRUE(call.modulePath.empty());
  EXPECT_TRUE(call.functionName.empty());
}

// The type is checked first, then the direction, then the value: nothing is read from the
// installer unless type and direction are good.
const FailureCase kRefusedArguments[] = {
    {"in, [P], string", FAIL_UNKNOWN_TYPE, "string"},
    {"bad, [P], bogus", FAIL_UNKNOWN_TYPE, "bogus"},
    {"in, it's, STRING", FAIL_UNKNOWN_TYPE, ""},
    {"in, , NUMBER", FAIL_UNKNOWN_TYPE, ""},
    {"in, [P]", FAIL_UNKNOWN_TYPE, ""},
    {"", FAIL_UNKNOWN_TYPE, ""},
    {"in, [P], NUMBER,STRING", FAIL_UNKNOWN_TYPE, "NUMBER,STRING"},
    // A unit: on POINTER only, named exactly; its count must fit the cell as bytes.
    {"in, [P], POINTER:MB", FAIL_UNKNOWN_TYPE, "POINTER:MB"},
    {"in, [P], POINTER:mib", FAIL_UNKNOWN_TYPE, "POINTER:mib"},
    {"in, [P], NUMBER:MiB", FAIL_UNKNOWN_TYPE, "NUMBER:MiB"},
    {"out, [P], STRING:KiB", FAIL_UNKNOWN_TYPE, "STRING:KiB"},
    {"in, -1, POINTER:KiB", FAIL_UNKNOWN_TOKEN, "-1"},
    {"inout, 17179869184, POINTER:GiB", FAIL_UNKNOWN_TOKEN, "17179869184"},
    {"in , [P], NUMBER", FAIL_UNKNOWN_TOKEN, "in "},
    {"IN, [P], NUMBER", FAIL_UNKNOWN_TOKEN, "IN"},
    {"In, [P], NUMBER", FAIL_UNKNOWN_TOKEN, "In"},
    {" in, [P], NUMBER", FAIL_UNKNOWN_TOKEN, " in"},
    {"input, [P], NUMBER", FAIL_UNKNOWN_TOKEN, "input"},
    {"in out, [P], NUMBER", FAIL_UNKNOWN_TOKEN, "in out"},
    {"inoutinoutinoutinoutinoutinoutinoutinout, [P], NUMBER", FAIL_UNKNOWN_TOKEN,
     "inoutinoutinoutinoutinoutinoutinoutinout"},
    {"out, 5, POINTER", FAIL_OUT_NOT_PROPERTY, "5"},
    {"out, \"text\", STRING", FAIL_OUT_NOT_PROPERTY, "\"text\""},
    {"inout, [P , STRING", FAIL_OUT_NOT_PROPERTY, "[P "},
    {"inout, [TOOLONG], STRING", FAIL_PROPERTY_GET, "TOOLONG"},
    {"in, [TOOLONG], POINTER", FAIL_PROPERTY_GET, "TOOLONG"},
    {"out, [TOOLONG], NUMBER", FAIL_PROPERTY_GET, "TOOLONG"},
    {"in, [TOOLONG], null_pointer", FAIL_PROPERTY_GET, "TOOLONG"},
};

TEST_F(FunctionCall, RefusesArgumentEntriesAndAppendsNothing) {
  // Far above the 1023 characters a property read can take, so each entry that gets as far as
  // reading this property fails there.
  SetProperty("TOOLONG", std::string(5000, '1'));
  for (const FailureCase& c : kRefusedArguments) {
    CFunctionCall call(Handle());
    // A good argument goes in first, so the check below shows both that the refused entry added no
    // word and that the earlier word is still in place.
    call.AddArgument("in, 1, NUMBER");
    // Made after the good argument and anew for each row, so that reads lists only what the
    // refused entry asked for.
    RecordingInstaller installer;
    CZelkException failure = RaisedFailure([&] { call.AddArgument(c.entry); });
    EXPECT_EQ(failure.kind, c.kind) << "\"" << c.entry << "\"";
    EXPECT_STREQ(failure.text.c_str(), c.text) << "\"" << c.entry << "\"";
    // The braces make a vector of one element with the value 1; parentheses would make one element
    // with the value 0.
    EXPECT_EQ(call.ArgumentWords(), std::vector<ArgWord>{1}) << "\"" << c.entry << "\"";
    // Rows refused for their value are left out, since those with TOOLONG must read the property
    // in order to fail.
    if (c.kind == FAIL_UNKNOWN_TYPE || c.kind == FAIL_UNKNOWN_TOKEN) {
      EXPECT_TRUE(installer.reads.empty()) << "\"" << c.entry << "\" read a property";
    }
  }
}

// Each argument is complete before the next entry is read.
TEST_F(FunctionCall, AFailureInArg2ComesAfterArg0AndArg1ReadTheirProperties) {
  // 1024 is the shortest length that fails, one more than a read can take.
  SetProperty("TOOLONG", std::string(1024, 'x'));
  RecordingInstaller installer;
  CFunctionCall call(Handle());
  call.AddArgument("in, [SEVEN], NUMBER");
  call.AddArgument("inout, [GREETING], STRING");
  CZelkException failure = RaisedFailure([&] { call.AddArgument("in, [TOOLONG], STRING"); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET);
  EXPECT_STREQ(failure.text.c_str(), "TOOLONG");
  // The names stand in the order of the entries, and the inout property is read once, when its
  // argument is added.
  EXPECT_EQ(installer.reads, (std::vector<std::string>{"SEVEN", "GREETING", "TOOLONG"}));
  ASSERT_EQ(call.ArgumentWords().size(), 2u);
  EXPECT_EQ(call.ArgumentWords()[0], 7u);
  EXPECT_EQ(TextAt(call.ArgumentWords()[1]), "Hello World");
}

// One call takes 256 words; the next entry fails with its key named, whatever it says, and
// before it reads any property.
TEST_F(FunctionCall, TakesArgumentsUpToTheirBound) {
  CFunctionCall call(Handle());
  for (unsigned n = 0; n < kMaxArgumentWords; ++n) call.AddArgument("in, 7, NUMBER");
  ASSERT_EQ(call.ArgumentWords().size(), 256u);
  for (const char* entry : {"in, 7, NUMBER", "in, [SEVEN], NUMBER", "in, 7, NUMBR"}) {
    RecordingInstaller installer;
    CZelkException failure = RaisedFailure([&] { call.AddArgument(entry); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << entry;
    EXPECT_STREQ(failure.text.c_str(), "Arg256") << entry;
    EXPECT_TRUE(installer.reads.empty()) << entry;
    EXPECT_EQ(call.ArgumentWords().size(), 256u) << entry;
  }
}

// The fixed characters of each entry are subtracted from 259. For the first, the opening part up
// to the quote takes 5 and the closing quote with the type takes 9, which leaves 245. The other
// two have 15 and 10 fixed characters, leaving names of 244 and 249.
TEST_F(FunctionCall, ReadsEntriesOfUpTo259Characters) {
  std::string inner(245, 'v');
  std::string entry = "in, \"" + inner + "\", STRING";
  ASSERT_EQ(entry.size(), 259u);
  std::string name(259 - 15, 'N');
  std::string referenceEntry = "out, [" + name + "], STRING";
  ASSERT_EQ(referenceEntry.size(), 259u);
  std::string returnEntry = "[" + std::string(259 - 10, 'R') + "], NUMBER";
  ASSERT_EQ(returnEntry.size(), 259u);

  CFunctionCall call(Handle());
  call.SetReturn(returnEntry.c_str());
  EXPECT_EQ(call.ReturnProperty(), std::string(249, 'R'));
  call.AddArgument(entry.c_str());
  call.AddArgument(referenceEntry.c_str());
  EXPECT_EQ(TextAt(call.ArgumentWords()[0]), inner);
  // Plays the part of the called function, which fills the out buffer through the pushed address.
  // This must come before WriteBack, which carries the buffer's text to the property.
  std::strcpy(reinterpret_cast<char*>(call.ArgumentWords()[1]), "long name");
  call.WriteBack();
  EXPECT_EQ(Property(name.c_str()), "long name");
}

TEST_F(FunctionCall, AnEmptyDebuggerSettingsPathChangesNothing) {
  CFunctionCall call(Handle());
  call.SetDebuggerSettingsPath("");
  EXPECT_TRUE(call.DebuggerSettingsPath().empty());
  call.SetDebuggerSettingsPath(nullptr);
  EXPECT_TRUE(call.DebuggerSettingsPath().empty());
  call.SetDebuggerSettingsPath("C:\\temp\\debugger.ini");
  EXPECT_EQ(call.DebuggerSettingsPath(), "C:\\temp\\debugger.ini");
  // The step that matters: an empty path does not clear one that is already set, while the next
  // non-empty path replaces it.
  call.SetDebuggerSettingsPath("");
  EXPECT_EQ(call.DebuggerSettingsPath(), "C:\\temp\\debugger.ini");
  call.SetDebuggerSettingsPath("D:\\other.ini");
  EXPECT_EQ(call.DebuggerSettingsPath(), "D:\\other.ini");
}

}  // namespace
