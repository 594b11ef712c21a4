// From the bytes of a file to its ANSI text: the encoding probe and the UTF-16 units.
#include <gtest/gtest.h>

#include <cstdio>

#include "ini/IniFileText.h"

namespace {

using std::string;

// A read buffer as the reader makes it: the file's bytes and zero bytes after them.
string ReadBuffer(const string& bytes) { return bytes + string(kReadBufferSlack, '\0'); }

// Stands in for the platform conversion: each unit as 4 hex digits, so the units are visible.
string HexUnits(const std::u16string& units, unsigned codePage) {
  string text = "cp" + std::to_string(codePage) + ":";
  char digits[8];
  for (char16_t unit : units) {
    std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(unit));
    text += digits;
  }
  return text;
}

TEST(IniEncodingProbe, Utf16WhenMarkedOrAZeroByteAmongTheFirstBytes) {
  struct Case {
    string bytes;
    bool utf16;
  } cases[] = {
      {"", false},
      {"\xFF", false},
      {"\xFF\xFE", true},
      {"\xFE\xFF", false},  // big-endian mark alone, no zero byte
      {"[s]\r\n", false},
      {string("[\0s\0", 4), true},
      {string("\0[\0s", 4), true},  // big-endian text has zero bytes too
      {"\xFF\xFE[s]", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeUtf16(c.bytes.data(), c.bytes.size()), c.utf16) << c.bytes;
}

TEST(IniEncodingProbe, OnlyTheFirst1024BytesCount) {
  string ansi = "[s]\r\nk=" + string(1024, 'v');
  string zeroInside = ansi;
  zeroInside[1023] = '\0';
  string zeroAfter = ansi;
  zeroAfter[1024] = '\0';
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(zeroInside), zeroInside.size(), &HexUnits, 0).substr(0, 4), "cp0:");
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(zeroAfter), zeroAfter.size(), &HexUnits, 0), ansi.substr(0, 1024));
}

TEST(IniFileText, AnsiTextEndsAtItsFirstZeroByte) {
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer("[s]\r\nk=v"), 8, &HexUnits, 0), "[s]\r\nk=v");
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(""), 0, &HexUnits, 0), "");
  // A short read leaves the zero filling in place.
  EXPECT_EQ(IniTextFromFileBytes(string("[s]\0\0\0\0\0", 8), 3, &HexUnits, 0), "[s]");
}

TEST(IniFileText, Utf16UnitsAfterTheMarkUpToTheFirstZeroUnit) {
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("\xFF\xFE[\0s\0", 6)), 6, &HexUnits, 936), "cp936:005B 0073 ");
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("[\0\x42\x30", 4)), 4, &HexUnits, 0), "cp0:005B 3042 ");
  // Only one leading mark is skipped.
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("\xFF\xFE\xFF\xFE"
                                                   "a\0",
                                                   6)),
                                 6, &HexUnits, 0),
            "cp0:FEFF 0061 ");
  // A zero unit ends the text; a zero byte inside a unit does not.
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("a\0\0\0b\0", 6)), 6, &HexUnits, 0), "cp0:0061 ");
  // Big-endian text is decoded as little-endian.
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("\0[\0s", 4)), 4, &HexUnits, 0), "cp0:5B00 7300 ");
}

TEST(IniFileText, OddByteCountsPairTheLastByteWithAZero) {
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("a\0b", 3)), 3, &HexUnits, 0), "cp0:0061 0062 ");
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("\xFF\xFE\x41", 3)), 3, &HexUnits, 0), "cp0:0041 ");
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("\xFF\xFE", 2)), 2, &HexUnits, 0), "cp0:");
  EXPECT_EQ(IniTextFromFileBytes(ReadBuffer(string("\0", 1)), 1, &HexUnits, 0), "cp0:");
}

}  // namespace
