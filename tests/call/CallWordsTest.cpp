// The words of the keys Convention and Success, the type names, and which result words fail
// an action under each Success rule. The words are compared exactly.
#include <cstdint>

#include <gtest/gtest.h>

#include "call/CallWords.h"
#include "call/ResultVerdict.h"

namespace {

// A null or empty word is accepted and means stdcall. Other spellings, including a different case,
// an extra blank or a leading underscore, are refused rather than mapped to the nearest
// convention.
TEST(CallWords, Conventions) {
  const struct {
    const char* word;
    bool known;
    CallConvention convention;
  } cases[] = {
      {nullptr, true, CallConvention::kStdcall},
      {"", true, CallConvention::kStdcall},
      {"stdcall", true, CallConvention::kStdcall},
      {"cdecl", true, CallConvention::kCdecl},
      {"Cdecl", false, {}},
      {"CDECL", false, {}},
      {"cdecl ", false, {}},
      {" cdecl", false, {}},
      {"__cdecl", false, {}},
      {"stdcal", false, {}},
      {"fastcall", false, {}},
      {"winapi", false, {}},
  };
  for (const auto& c : cases) {
    // The variable starts at the convention the row does not expect. A call that returned true
    // without storing anything would then fail the second check: the "cdecl" row starts at
    // kStdcall and must end at kCdecl.
    CallConvention convention =
        c.convention == CallConvention::kStdcall ? CallConvention::kCdecl : CallConvention::kStdcall;
    EXPECT_EQ(ConventionOf(c.word, convention), c.known) << (c.word ? c.word : "(null)");
    // Refused rows carry {} only as a filler, so the stored convention is compared for known words
    // alone. Nothing here fixes what the variable holds after a refusal.
    if (c.known) EXPECT_EQ(convention, c.convention) << (c.word ? c.word : "(null)");
  }
  EXPECT_STREQ(ConventionWord(CallConvention::kCdecl), "cdecl");
  EXPECT_STREQ(ConventionWord(CallConvention::kStdcall), "stdcall");
}

TEST(CallWords, SuccessRules) {
  const struct {
    const char* word;
    bool known;
    SuccessRule rule;
  } cases[] = {
      {nullptr, true, SuccessRule::kNonzero},
      {"", true, SuccessRule::kNonzero},
      {"nonzero", true, SuccessRule::kNonzero},
      {"zero", true, SuccessRule::kZero},
      {"hresult", true, SuccessRule::kHresult},
      {"any", true, SuccessRule::kAny},
      {"Zero", false, {}},
      {"HRESULT", false, {}},
      {"non-zero", false, {}},
      {"zero ", false, {}},
      {"0", false, {}},
      {"none", false, {}},
      {"ignore", false, {}},
  };
  for (const auto& c : cases) {
    SuccessRule rule = c.rule == SuccessRule::kAny ? SuccessRule::kZero : SuccessRule::kAny;
    EXPECT_EQ(SuccessRuleOf(c.word, rule), c.known) << (c.word ? c.word : "(null)");
    if (c.known) EXPECT_EQ(rule, c.rule) << (c.word ? c.word : "(null)");
    if (c.known && c.word && *c.word) EXPECT_STREQ(SuccessWord(rule), c.word);
  }
}

TEST(CallWords, TypesAndDirections) {
  const struct {
    const char* name;
    int code;
  } types[] = {{"NUMBER", 1},  {"STRING", 2}, {"POINTER", 3}, {"null_pointer", 4},
               {"WSTRING", 5}, {"GUID", 6},   {"STRUCT", 7}};
  ASSERT_EQ(kTypeWordCount, sizeof types / sizeof types[0]);
  for (const auto& type : types) EXPECT_STREQ(TypeName(type.code), type.name);
  unsigned bits = 0;
  EXPECT_TRUE(DirectionBits("in", bits));
  EXPECT_EQ(bits, 0x01u);
  EXPECT_TRUE(DirectionBits("out", bits));
  EXPECT_EQ(bits, 0x10u);
  EXPECT_TRUE(DirectionBits("inout", bits));
  EXPECT_EQ(bits, 0x11u);
  for (const char* word : {"IN", "in ", "", "outin"}) EXPECT_FALSE(DirectionBits(word, bits)) << word;
}

// The fourth field of a text argument: decimal digits of 2 .. 1048576, nothing else.
TEST(CallWords, BufferUnits) {
  const struct {
    const char* text;
    bool known;
    std::size_t units;
  } cases[] = {
      {"2", true, 2},
      {"1024", true, 1024},
      {"32768", true, 32768},
      {"1048576", true, 1048576},
      {"0001048576", true, 1048576},  // leading zeros are digits too
      {"1", false, 0},
      {"0", false, 0},
      {"1048577", false, 0},
      {"99999999999999999999999", false, 0},  // no overflow back into the range
      {"4294967298", false, 0},               // 2^32 + 2 does not wrap to 2
      {"", false, 0},
      {nullptr, false, 0},
      {"-5", false, 0},
      {"+5", false, 0},
      {"0x400", false, 0},
      {"1024 ", false, 0},
      {"1,024", false, 0},
      {"10k", false, 0},
  };
  for (const auto& c : cases) {
    std::size_t units = 7;
    EXPECT_EQ(BufferUnitsOf(c.text, units), c.known) << (c.text ? c.text : "(null)");
    EXPECT_EQ(units, c.known ? c.units : 7u) << (c.text ? c.text : "(null)");
  }
  for (int type : {TYPE_STRING, TYPE_WSTRING}) EXPECT_TRUE(TakesBufferUnits(type)) << type;
  for (int type : {TYPE_NUMBER, TYPE_POINTER, TYPE_NULL_POINTER, TYPE_GUID})
    EXPECT_FALSE(TakesBufferUnits(type)) << type;
}

// The verdicts of 32-bit result words. An HRESULT is negative when bit 31 is set: S_FALSE (1)
// and other positive codes succeed.
TEST(ResultVerdict, EachRuleOnTheWordsThatMatter) {
  const struct {
    SuccessRule rule;
    std::uint32_t word;
    bool fails;
  } cases[] = {
      {SuccessRule::kNonzero, 0, true},
      {SuccessRule::kNonzero, 1, false},
      {SuccessRule::kNonzero, 0xFFFFFFFF, false},
      {SuccessRule::kNonzero, 0x80000000, false},
      {SuccessRule::kZero, 0, false},
      {SuccessRule::kZero, 1, true},
      {SuccessRule::kZero, 2, true},
      {SuccessRule::kZero, 0xFFFFFFFF, true},
      {SuccessRule::kZero, 0x80000000, true},
      {SuccessRule::kHresult, 0, false},
      {SuccessRule::kHresult, 1, false},
      {SuccessRule::kHresult, 0x7FFFFFFF, false},
      {SuccessRule::kHresult, 0x80000000, true},
      {SuccessRule::kHresult, 0x80070005, true},
      {SuccessRule::kHresult, 0x80004005, true},
      {SuccessRule::kHresult, 0xFFFFFFFF, true},
      {SuccessRule::kAny, 0, false},
      {SuccessRule::kAny, 0x80004005, false},
      {SuccessRule::kAny, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResultFailsAction(c.rule, static_cast<ArgWord>(c.word)), c.fails)
        << SuccessWord(c.rule) << " 0x" << std::hex << c.word;
}

}  // namespace
