#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call/Argument.h"
#include "call/CallSession.h"
#include "call/RecordingInstaller.h"
#include "support/ByWordWidth.h"

namespace {

constexpr unsigned kIn = kDirectionIn;
constexpr unsigned kOut = kDirectionOut;
constexpr unsigned kInOut = kDirectionIn | kDirectionOut;

using NumberArgument = CallSessionTest;

// "NUMBER" and "null_pointer" read their value whatever the direction and never write back.
TEST_F(NumberArgument, ValueComesFromPropertyLiteralOrSpecialWord) {
  // The leading blank is skipped by the conversion, so this property reads as 42 and not as 0.
  SetProperty("BLANKNUM", " 42");
  // Negative numbers fill the whole word: -12 is 0xFFFFFFF4 in 32 bits and sign-extended to
  // 0xFFFFFFFFFFFFFFF4 in 64. Conversion stops at the first character that does not fit, so
  // "12abc" gives 12 and "abc" gives 0. The special word must match exactly; with another case or
  // a trailing blank it is ordinary text without digits, hence 0.
  const struct {
    const char* valueText;
    ArgWord word;
  } cases[] = {
      {"[SEVEN]", 7},
      {"[HEXNUM]", 31},
      {"[NEGATIVE]", ByWordWidth<ArgWord>(0xFFFFFFF4, static_cast<ArgWord>(0xFFFFFFFFFFFFFFF4u))},
      {"[WORDS]", 12},
      {"[BLANKNUM]", 42},
      {"[NOT_SET]", 0},
      {"[MsiHandle]", 9},  // a reference, not the special word
      {"MsiHandle", static_cast<ArgWord>(Handle())},
      {"msihandle", 0},
      {"MsiHandle ", 0},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-5", ByWordWidth<ArgWord>(0xFFFFFFFB, static_cast<ArgWord>(0xFFFFFFFFFFFFFFFBu))},
      {"12abc", 12},
      {"abc", 0},
      {"0x", 0},
      {"0x123456789", ByWordWidth<ArgWord>(0x23456789, static_cast<ArgWord>(0x123456789u))},  // the last 8 or 16 digits
      {"0", 0},
      {"", 0},
  };
  RecordingInstaller installer;
  // The final 0 has neither direction bit set, and the value is still read.
  for (unsigned direction : {kIn, kOut, kInOut, 0u}) {
    for (const auto& c : cases) {
      CNumberArgument argument(c.valueText, direction, Handle());
      EXPECT_EQ(argument.ValueWord(), c.word) << "\"" << c.valueText << "\" direction " << direction;
      argument.WriteBack();
    }
  }
  // One recorder spans all the loops, so this single check covers the 19 texts in all four
  // directions.
  EXPECT_TRUE(installer.writes.empty());
}

// A literal with the out bit is accepted here, whereas pointer and string arguments reject the
// same "5" because they would have nowhere to write.
TEST_F(NumberArgument, AnOutNumberPushesItsValueAndWritesNothing) {
  RecordingInstaller installer;
  CNumberArgument argument("5", kOut, Handle());
  EXPECT_EQ(argument.ValueWord(), 5u);
  argument.WriteBack();
  EXPECT_TRUE(installer.writes.empty());
}

TEST_F(NumberArgument, AnUnreadablePropertyFailsWhateverTheDirection) {
  // One character more than the 1023 that a property read accepts. The content is all digits, so
  // it is the length that makes the read fail, not the conversion.
  SetProperty("TOOLONG", std::string(1024, '1'));
  for (unsigned direction : {kIn, kOut, kInOut}) {
    CZelkException failure = RaisedFailure([&] { CNumberArgument("[TOOLONG]", direction, Handle()); });
    EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET);
    // The failure carries the bare property name, without the brackets of the entry.
    EXPECT_STREQ(failure.text.c_str(), "TOOLONG");
  }
}

using PointerArgument = CallSessionTest;

TEST_F(PointerArgument, PushesTheAddressOfACellHoldingTheInValue) {
  const struct {
    const char* valueText;
    std::int32_t cell;
  } cases[] = {{"[SEVEN]", 7}, {"[NEGATIVE]", -12}, {"5", 5}, {"0x10", 16}, {"MsiHandle", 0}, {"[NOT_SET]", 0}};
  for (const auto& c : cases) {
    CPointerArgument argument(c.valueText, kIn, Handle());
    ArgWord word = argument.ValueWord();
    ASSERT_NE(word, 0u);
    EXPECT_EQ(*reinterpret_cast<const std::int32_t*>(word), c.cell) << c.valueText;
    EXPECT_EQ(argument.ValueWord(), word) << "the cell stays where it is";
  }
}

TEST_F(PointerArgument, InOutWritesTheCellBackAsSignedDecimal) {
  CPointerArgument argument("[SEVEN]", kInOut, Handle());
  std::int32_t* cell = reinterpret_cast<std::int32_t*>(argument.ValueWord());
  EXPECT_EQ(*cell, 7);
  *reinterpret_cast<std::uint32_t*>(cell) = 0xFFFFFFFF;  // as the called function would
  argument.WriteBack();
  // The cell's 32 bits are read as signed, so 0xFFFFFFFF comes back as "-1" and not as
  // "4294967295".
  EXPECT_EQ(Property("SEVEN"), "-1");
}

// SEVEN holds 7, so a cell of 0 shows that the old value did not leak in; the empty read list
// confirms that the property was not even asked for.
TEST_F(PointerArgument, OutDoesNotReadItsPropertyAndStartsAtZero) {
  RecordingInstaller installer;
  CPointerArgument argument("[SEVEN]", kOut, Handle());
  EXPECT_TRUE(installer.reads.empty());
  std::int32_t* cell = reinterpret_cast<std::int32_t*>(argument.ValueWord());
  EXPECT_EQ(*cell, 0);
  *cell = 123456;
  argument.WriteBack();
  EXPECT_EQ(Property("SEVEN"), "123456");
}

TEST_F(PointerArgument, InOnlyWritesNothingBack) {
  RecordingInstaller installer;
  CPointerArgument argument("[SEVEN]", kIn, Handle());
  *reinterpret_cast<std::int32_t*>(argument.ValueWord()) = 99;
  // The cell now holds 99, but without the out bit that change stays in the argument's own
  // storage.
  argument.WriteBack();
  EXPECT_TRUE(installer.writes.empty());
  EXPECT_EQ(Property("SEVEN"), "7");
}

using StringArgument = CallSessionTest;

TEST_F(StringArgument, InLiteralDropsItsFirstAndLastCharacter) {
  const struct {
    const char* valueText;
    const char* text;
  } cases[] = {{"\"Hello World\"", "Hello World"}, {"'x'", "x"}, {"<ab>", "ab"}, {"ab", ""},  {"a", ""}, {"", ""},
               {"MsiHandle", "siHandl"},           {"[PQ", "P"}, {"[P", ""},     {"\"\"", ""}};
  for (const auto& c : cases) {
    CStringArgument argument(c.valueText, kIn, Handle());
    EXPECT_EQ(TextAt(argument.ValueWord()), c.text) << "\"" << c.valueText << "\"";
  }
}

TEST_F(StringArgument, InLiteralOfAFullEntryKeepsAllButTheDelimiters) {
  // 257 characters and two quotes make 259, which with the closing zero fills a 260-byte entry
  // buffer.
  std::string inner(257, 'q');
  CStringArgument argument(("\"" + inner + "\"").c_str(), kIn, Handle());
  EXPECT_EQ(TextAt(argument.ValueWord()), inner);
}

TEST_F(StringArgument, InPropertyGetsUpTo1023Characters) {
  CStringArgument greeting("[GREETING]", kIn, Handle());
  EXPECT_EQ(TextAt(greeting.ValueWord()), "Hello World");

  // 1023 characters and the closing zero exactly fill the 1024-byte buffer, so this is the longest
  // value that can be read.
  const std::string longest(1023, 'L');
  SetProperty("LONGEST", longest);
  CStringArgument full("[LONGEST]", kIn, Handle());
  EXPECT_EQ(TextAt(full.ValueWord()), longest);

  // 1024 is the first length that no longer fits, and 5000 is far beyond it. Both must raise a
  // failure instead of passing a shortened text to the function.
  for (std::size_t length : {1024u, 5000u}) {
    SetProperty("TOOLONG", std::string(length, 'T'));
    for (unsigned direction : {kIn, kInOut}) {
      CZelkException failure = RaisedFailure([&] { CStringArgument("[TOOLONG]", direction, Handle()); });
      EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET) << length;
      EXPECT_STREQ(failure.text.c_str(), "TOOLONG");
    }
  }
}

TEST_F(StringArgument, OutDoesNotReadItsPropertyAndWritesWhatTheFunctionLeft) {
  SetProperty("RESULT", std::string(5000, 'o'));  // unreadable, but never read
  RecordingInstaller installer;
  CStringArgument argument("[RESULT]", kOut, Handle());
  EXPECT_TRUE(installer.reads.empty());
  char* buffer = reinterpret_cast<char*>(argument.ValueWord());
  // The buffer must start as an empty string, so that a function which writes nothing does not
  // leave stray bytes to be written back.
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "written by the function");
  argument.WriteBack();
  EXPECT_EQ(Property("RESULT"), "written by the function");
}

TEST_F(StringArgument, InOutReadsAndWritesBack) {
  CStringArgument argument("[GREETING]", kInOut, Handle());
  char* buffer = reinterpret_cast<char*>(argument.ValueWord());
  EXPECT_STREQ(buffer, "Hello World");
  // The new text is shorter than the old one, so "rld" from "Hello World" remains behind the new
  // zero. The write must stop at that zero and not use the length that was read.
  std::strcpy(buffer, "Goodbye");
  argument.WriteBack();
  EXPECT_EQ(Property("GREETING"), "Goodbye");
}

TEST_F(StringArgument, AFullBufferWritesBack1023Characters) {
  CStringArgument argument("[FILLED]", kOut, Handle());
  // With the zero that strcpy adds, this takes up all 1024 bytes and still counts as properly
  // terminated, so no character is lost.
  std::string full(1023, 'f');
  std::strcpy(reinterpret_cast<char*>(argument.ValueWord()), full.c_str());
  argument.WriteBack();
  EXPECT_EQ(Property("FILLED"), full);
}

// A function that fills all 1024 characters leaves no zero: the last one gives way to it.
TEST_F(StringArgument, AnUnterminatedBufferIsNotReadPastItsEnd) {
  CStringArgument argument("[UNTERMINATED]", kOut, Handle());
  std::memset(reinterpret_cast<char*>(argument.ValueWord()), 'u', 1024);
  argument.WriteBack();
  EXPECT_EQ(Property("UNTERMINATED"), std::string(1023, 'u'));
}

TEST_F(StringArgument, InOnlyWritesNothingBack) {
  RecordingInstaller installer;
  CStringArgument argument("[GREETING]", kIn, Handle());
  // Even an in argument hands out writable storage. The function may scribble in it, and the
  // property keeps its value because the out bit is missing.
  std::strcpy(reinterpret_cast<char*>(argument.ValueWord()), "changed");
  argument.WriteBack();
  EXPECT_TRUE(installer.writes.empty());
  EXPECT_EQ(Property("GREETING"), "Hello World");
}

// For both kinds with storage: the out bit needs a property reference; the in part runs first.
struct OutCheckCase {
  const char* valueText;
  unsigned direction;
  std::int32_t kind;
  // The text the failure must name: the whole entry when it is no property reference, but the bare
  // property name when the read fails.
  const char* text;
};

// A reference needs both brackets, so "[P" and "P]" are refused like any literal. With kInOut, "5"
// passes the in part and fails on the out check, while "[TOOLONG]" does not get as far as that
// check.
const OutCheckCase kOutCheckCases[] = {
    {"5", kOut, FAIL_OUT_NOT_PROPERTY, "5"},
    {"5", kInOut, FAIL_OUT_NOT_PROPERTY, "5"},
    {"\"Hello\"", kOut, FAIL_OUT_NOT_PROPERTY, "\"Hello\""},
    {"MsiHandle", kOut, FAIL_OUT_NOT_PROPERTY, "MsiHandle"},
    {"[P", kOut, FAIL_OUT_NOT_PROPERTY, "[P"},
    {"P]", kInOut, FAIL_OUT_NOT_PROPERTY, "P]"},
    {"", kOut, FAIL_OUT_NOT_PROPERTY, ""},
    {"[TOOLONG]", kInOut, FAIL_PROPERTY_GET, "TOOLONG"},  // read first, so the read fails
};

// Pointer and string arguments run through the same table, because both must fail with the same
// kind and text for the same entry.
TEST_F(CallSessionTest, OutWithoutAPropertyReferenceFails) {
  SetProperty("TOOLONG", std::string(1024, '9'));
  for (const OutCheckCase& c : kOutCheckCases) {
    CZelkException pointer = RaisedFailure([&] { CPointerArgument(c.valueText, c.direction, Handle()); });
    EXPECT_EQ(pointer.kind, c.kind) << "POINTER \"" << c.valueText << "\"";
    EXPECT_STREQ(pointer.text.c_str(), c.text);
    CZelkException string = RaisedFailure([&] { CStringArgument(c.valueText, c.direction, Handle()); });
    EXPECT_EQ(string.kind, c.kind) << "STRING \"" << c.valueText << "\"";
    EXPECT_STREQ(string.text.c_str(), c.text);
  }
}

TEST_F(CallSessionTest, OutOfAFullLengthLiteralNamesItWhole) {
  // 259 characters are the most a 260-byte buffer holds beside its zero; the failure text must
  // keep them all, without cutting.
  std::string literal(259, 'w');
  CZelkException failure = RaisedFailure([&] { CStringArgument(literal.c_str(), kOut, Handle()); });
  EXPECT_EQ(failure.kind, FAIL_OUT_NOT_PROPERTY);
  EXPECT_EQ(std::string(failure.text.c_str()), literal);
}

// The empty name is handed to the installer as it stands; Wine refuses to set it.
TEST_F(CallSessionTest, TheEmptyPropertyNameIsPassedOn) {
  RecordingInstaller installer;
  CStringArgument string("[]", kOut, Handle());
  CPointerArgument pointer("[]", kInOut, Handle());
  // Only the pointer has the in bit, so there is one read. Reading the empty name raises no
  // failure, and the trouble shows up only on writing.
  EXPECT_EQ(installer.reads, std::vector<std::string>{""});
  CZelkException failure = RaisedFailure([&] { string.WriteBack(); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "");
  failure = RaisedFailure([&] { pointer.WriteBack(); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  // Both attempts are recorded although they were refused, which proves that the name reached the
  // installer and was not filtered out earlier.
  EXPECT_EQ(installer.writes, (std::vector<std::string>{"", ""}));
}

TEST_F(CallSessionTest, TheNameOfANestedLookingReferenceIsTakenAsItStands) {
  SetProperty("A][B", "odd");
  RecordingInstaller installer;
  // Only the first and last brackets are removed, so "[A][B]" names the single property "A][B" and
  // not two properties A and B.
  CStringArgument argument("[A][B]", kInOut, Handle());
  EXPECT_EQ(TextAt(argument.ValueWord()), "odd");
  EXPECT_EQ(installer.reads, std::vector<std::string>{"A][B"});
}

TEST_F(CallSessionTest, InValuesAreTakenAtConstruction) {
  CNumberArgument number("[SEVEN]", kIn, Handle());
  CStringArgument string("[GREETING]", kIn, Handle());
  // Changing the properties after construction must not show in ValueWord. The arguments keep the
  // values they were built with, 7 and "Hello World".
  SetProperty("SEVEN", "8");
  SetProperty("GREETING", "later");
  EXPECT_EQ(number.ValueWord(), 7u);
  EXPECT_EQ(TextAt(string.ValueWord()), "Hello World");
}

}  // namespace
