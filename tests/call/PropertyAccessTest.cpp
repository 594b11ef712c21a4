#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "call/CallSession.h"
#include "call/PropertyAccess.h"
#include "call/RecordingInstaller.h"

namespace {

struct ReferenceCase {
  const char* text;
  bool isReference;
};

const ReferenceCase kReferenceCases[] = {
    {"[PROP]", true}, {"[]", true},    {"[A][B]", true}, {"[ P ]", true},  {"[[P]]", true},
    {"[", false},     {"]", false},    {"", false},      {"PROP]", false}, {"[PROP", false},
    {"PROP", false},  {" [P]", false}, {"[P] ", false},  {"][", false},
};

TEST(PropertyReference, IsBracketFirstAndLast) {
  for (const ReferenceCase& c : kReferenceCases)
    EXPECT_EQ(IsPropertyReference(c.text), c.isReference) << "text \"" << c.text << "\"";
  // A null text is an ordinary "no", not an error.
  EXPECT_FALSE(IsPropertyReference(nullptr));
}

using PropertyAccess = CallSessionTest;

TEST_F(PropertyAccess, ReadsTheNamedPropertyWithoutItsBrackets) {
  RecordingInstaller installer;
  LongText buffer;
  ReadPropertyText(Handle(), "[GREETING]", buffer);
  EXPECT_STREQ(buffer.c_str(), "Hello World");
  EXPECT_EQ(installer.reads, std::vector<std::string>{"GREETING"});
}

TEST_F(PropertyAccess, AnUnsetPropertyReadsAsEmpty) {
  // The buffer starts with old text, so a read that left it untouched would be noticed. An unset
  // property is no failure, and as a number it cannot be told from one that holds 0.
  LongText buffer("stale");
  ReadPropertyText(Handle(), "[NOT_SET_ANYWHERE]", buffer);
  EXPECT_STREQ(buffer.c_str(), "");
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[NOT_SET_ANYWHERE]"), 0);
}

// The buffer holds 1023 characters and the zero; a longer value is a failed read.
TEST_F(PropertyAccess, ReadsUpTo1023Characters) {
  const std::string longest(1023, 'a');
  SetProperty("LONGEST", longest);
  LongText buffer;
  ReadPropertyText(Handle(), "[LONGEST]", buffer);
  EXPECT_EQ(std::string(buffer.c_str()), longest);

  // 1024 is the first length that no longer fits. On that pass the buffer still holds the 1023
  // characters read above, so finding it empty proves that the failed read cleared it.
  for (std::size_t length : {1024u, 1025u, 5000u}) {
    SetProperty("TOOLONG", std::string(length, 'b'));
    CZelkException failure = RaisedFailure([&] { ReadPropertyText(Handle(), "[TOOLONG]", buffer); });
    EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET) << length << " characters";
    EXPECT_STREQ(failure.text.c_str(), "TOOLONG");
    EXPECT_TRUE(buffer.Empty()) << "no cut value is left behind";
  }
}

TEST_F(PropertyAccess, NumbersReadTheirLeadingDigits) {
  // 1021 zeros and "42" make 1023 characters, which just fit. DIGITS1024 has one zero more: cut to
  // 1023 characters it would end in "4" and read as 4, so the read must fail instead of giving a
  // wrong number.
  SetProperty("DIGITS1023", std::string(1021, '0') + "42");
  SetProperty("BLANKNUM", " 42");
  SetProperty("DIGITS1024", std::string(1022, '0') + "42");
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[SEVEN]"), 7);
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[HEXNUM]"), 31);
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[NEGATIVE]"), -12);
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[WORDS]"), 12);
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[GREETING]"), 0);
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[BLANKNUM]"), 42);
  EXPECT_EQ(ReadPropertyNumber(Handle(), "[DIGITS1023]"), 42);
  CZelkException failure = RaisedFailure([&] { ReadPropertyNumber(Handle(), "[DIGITS1024]"); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET);
  EXPECT_STREQ(failure.text.c_str(), "DIGITS1024");
}

// Needs no fixture, as the handle belongs to no session. The failure has the same kind as that of
// a value that is too long, so the kind alone does not tell the two apart.
TEST(PropertyAccessWithoutSession, AnInvalidHandleFailsTheRead) {
  LongText buffer;
  CZelkException failure = RaisedFailure([&] { ReadPropertyText(0xBADu, "[SEVEN]", buffer); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_GET);
  EXPECT_STREQ(failure.text.c_str(), "SEVEN");
}

TEST_F(PropertyAccess, WritesTextAndNullText) {
  WritePropertyText(Handle(), "WRITTEN", "some text");
  EXPECT_EQ(Property("WRITTEN"), "some text");
  const std::string longText(5000, 'z');  // writes are not bounded by the read buffer
  WritePropertyText(Handle(), "WRITTEN", longText.c_str());
  EXPECT_EQ(Property("WRITTEN"), longText);
  // Null is written as an empty text, which clears the long value written just before.
  WritePropertyText(Handle(), "WRITTEN", nullptr);
  EXPECT_EQ(Property("WRITTEN"), "");
}

TEST_F(PropertyAccess, WritesNumbersAsSignedDecimal) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-1, "-1"},
               {-12, "-12"},
               {INT_MAX, "2147483647"},
               {INT_MIN, "-2147483648"},
               {1000000, "1000000"}};
  for (const auto& c : cases) {
    WritePropertyNumber(Handle(), "NUMBER_OUT", c.value);
    EXPECT_EQ(Property("NUMBER_OUT"), c.text);
  }
}

// The installer refuses the empty name; the failure names what was asked for.
TEST_F(PropertyAccess, ARefusedWriteFailsWithTheName) {
  CZelkException failure = RaisedFailure([&] { WritePropertyText(Handle(), "", "x"); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "");

  // Created only now, so the refusal above came from the installer itself; this one is set up for
  // the name GUARDED alone.
  RecordingInstaller installer;
  installer.refusals["GUARDED"] = ERROR_FUNCTION_FAILED;
  // Writing a number fails just as writing text does, and the text of the failure is the name, not
  // the value 5.
  failure = RaisedFailure([&] { WritePropertyNumber(Handle(), "GUARDED", 5); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "GUARDED");
}

}  // namespace
