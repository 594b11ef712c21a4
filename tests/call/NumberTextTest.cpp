#include <cstdint>

#include <gtest/gtest.h>

#include "call/NumberText.h"

namespace {

struct NumberCase {
  const char* text;
  std::uint32_t word;  // the 32 bits of the result
};

const NumberCase kParseNumberCases[] = {
    {"0x1F", 31},
    {"0X1f", 31},
    {"0x10", 16},
    {"0x", 0},
    {"0xg", 0},
    {"0x123456789", 0x23456789},  // only the last eight hex digits count
    {"0xFFFFFFFF", 0xFFFFFFFF},
    {"0x7fffffff", 0x7FFFFFFF},
    {"0x-1", 0},  // no sign after the prefix
    {"0x 1", 0},
    {"0x0x5", 0},
    {" 0x10", 0},  // the prefix counts only at the very first character
    {"+0x10", 0},
    {"00x10", 0},
    {"-5", 0xFFFFFFFB},
    {"+42", 42},
    {"42", 42},
    {"007", 7},
    {"0", 0},
    {"-0", 0},
    {"12abc", 12},
    {"1 2", 1},
    {"abc", 0},
    {"", 0},
    {" 42", 42},
    {"\t\n\v\f\r 42", 42},  // every white-space character is skipped
    {"- 5", 0},             // digits must follow the sign at once
    {"--5", 0},
    {"+-5", 0},
    {"2147483647", 0x7FFFFFFF},
    {"2147483648", 0x80000000},  // no overflow check: modulo 2^32
    {"-2147483648", 0x80000000},
    {"4294967295", 0xFFFFFFFF},
    {"4294967296", 0},
    {"4294967297", 1},
    {"99999999999", 1215752191},  // 99999999999 - 23 * 2^32
    {"-4294967295", 1},
};

class ParseNumberCase : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberCase, GivesTheWord) {
  EXPECT_EQ(static_cast<std::uint32_t>(ParseNumber(GetParam().text)), GetParam().word)
      << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseNumberCase, testing::ValuesIn(kParseNumberCases));

const NumberCase kParseHexCases[] = {
    {"ff", 255},
    {"FF", 255},
    {"aBc", 0xABC},
    {"0123456789", 0x23456789},
    {"10g", 16},
    {"123456789abcdef0", 0x9ABCDEF0},
    {"00000000ffffffff", 0xFFFFFFFF},
    {"", 0},
    {"g", 0},
    {"-1", 0},
    {"+1", 0},
    {" 1", 0},
    {"x1", 0},
};

class ParseHexCase : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseHexCase, GivesTheWord) {
  EXPECT_EQ(static_cast<std::uint32_t>(ParseHex(GetParam().text)), GetParam().word)
      << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseHexCase, testing::ValuesIn(kParseHexCases));

TEST(NumberText, NullTextGivesZero) {
  EXPECT_EQ(ParseNumber(nullptr), 0);
  EXPECT_EQ(ParseHex(nullptr), 0);
}

// Bytes above 0x7F are no digits and no white space, whatever the sign of char.
TEST(NumberText, HighBytesEndTheNumber) {
  EXPECT_EQ(ParseNumber("\xA0"
                        "42"),
            0);
  EXPECT_EQ(ParseNumber("4\xB2"), 4);
  EXPECT_EQ(ParseHex("f\xE6"), 15);
}

}  // namespace
