// What numbers mean in the words of either build: the rules take the width, so both widths
// are checked here in any build (natively too).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "call/NumberText.h"
#include "call/WordWidth.h"

namespace {

struct TextCase {
  const char* text;
  std::uint64_t word;  // all 64 bits of the result
};

// The 64-bit reading of entries and properties: the same grammar as the 32-bit one, values
// modulo 2^64, the last sixteen hexadecimal digits.
const TextCase kParseNumber64Cases[] = {
    {"0x123456789", 0x123456789u},
    {"0xFFFFFFFF", 0xFFFFFFFFu},  // no sign extension from 32 bits
    {"0x8000000000000000", 0x8000000000000000u},
    {"0xfedcba9876543210", 0xFEDCBA9876543210u},
    {"0x1fedcba9876543210", 0xFEDCBA9876543210u},  // seventeen digits: the last sixteen
    {"0x", 0},
    {" 0x10", 0},  // the prefix only at the first character
    {"-5", 0xFFFFFFFFFFFFFFFBu},
    {"4294967296", 0x100000000u},
    {"-4294967296", 0xFFFFFFFF00000000u},
    {"9223372036854775807", 0x7FFFFFFFFFFFFFFFu},
    {"9223372036854775808", 0x8000000000000000u},  // no overflow check: modulo 2^64
    {"-9223372036854775808", 0x8000000000000000u},
    {"18446744073709551615", 0xFFFFFFFFFFFFFFFFu},
    {"18446744073709551616", 0},
    {"\t 12abc", 12},
    {"abc", 0},
};

TEST(WordWidth, NumberTextAt64Bits) {
  for (const TextCase& c : kParseNumber64Cases)
    EXPECT_EQ(static_cast<std::uint64_t>(ParseNumber64(c.text)), c.word) << c.text;
  EXPECT_EQ(ParseNumber64(nullptr), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(ParseHex64("123456789abcdef01")), 0x23456789ABCDEF01u);
}

struct WordCase {
  std::int64_t number;
  unsigned bits;
  std::uint64_t word;
};

// A NUMBER argument pushes the number modulo 2^bits.
TEST(WordWidth, ANumberWordIsTheNumberModuloTheWidth) {
  const WordCase cases[] = {
      {-5, 32, 0xFFFFFFFBu},           {-5, 64, 0xFFFFFFFFFFFFFFFBu},        {0x123456789, 32, 0x23456789u},
      {0x123456789, 64, 0x123456789u}, {INT64_MIN, 64, 0x8000000000000000u}, {INT64_MIN, 32, 0},
  };
  for (const WordCase& c : cases) EXPECT_EQ(NumberWord(c.number, c.bits), c.word) << c.number << " at " << c.bits;
}

// A POINTER cell: a number of the 32-bit range (-2^31 .. 2^32-1) is a DWORD in a zeroed cell,
// so that a callee reading a DWORD* sees it and one reading a ULONGLONG* sees no stray sign
// bits; a wider number fills the cell.
TEST(WordWidth, APointerCellHoldsA32BitValueInAZeroedCell) {
  const WordCase cases[] = {
      {-1, 64, 0x00000000FFFFFFFFu},
      {-2147483648, 64, 0x0000000080000000u},
      {4294967295, 64, 0x00000000FFFFFFFFu},
      {7, 64, 7},
      {4294967296, 64, 0x0000000100000000u},
      {-2147483649, 64, 0xFFFFFFFF7FFFFFFFu},
      {INT64_MIN, 64, 0x8000000000000000u},
      {-1, 32, 0xFFFFFFFFu},
      {4294967296, 32, 0},
  };
  for (const WordCase& c : cases) EXPECT_EQ(CellFromNumber(c.number, c.bits), c.word) << c.number << " at " << c.bits;
}

// What goes back from a cell: its low half as signed while the upper half is zero (the callee
// wrote a DWORD, or nothing), else the whole cell as signed.
TEST(WordWidth, APointerCellGoesBackAsTheNumberItHolds) {
  const WordCase cases[] = {
      {-1, 64, 0x00000000FFFFFFFFu},          {-2, 64, 0x00000000FFFFFFFEu},
      {-2147483648, 64, 0x0000000080000000u}, {42, 64, 42},
      {4294967296, 64, 0x0000000100000000u},  {-1, 64, 0xFFFFFFFFFFFFFFFFu},
      {-4294967291, 64, 0xFFFFFFFF00000005u}, {-1, 32, 0xFFFFFFFFu},
      {-2147483648, 32, 0x80000000u},
  };
  for (const WordCase& c : cases)
    EXPECT_EQ(NumberFromCell(c.word, c.bits), c.number) << std::hex << c.word << " at " << std::dec << c.bits;
}

// A cell with a unit holds a count of bytes, unsigned and whole (a SIZE_T, a DWORD of bytes),
// and goes back as a count of the unit, rounded down; its in-value is a count that must fit
// the cell as bytes.
TEST(WordWidth, ACellInUnitsHoldsBytesAndGoesBackAsUnitsRoundedDown) {
  const struct {
    std::uint64_t cell;
    unsigned bits;
    ByteUnit unit;
    std::uint64_t units;
  } back[] = {
      {5119, 32, ByteUnit::kKiB, 4},
      {0xFFFFFFFFu, 32, ByteUnit::kKiB, 4194303},       // 4 GiB less a byte: no sign in a byte count
      {0x00000001FFFFFFFFu, 32, ByteUnit::kMiB, 4095},  // a 32-bit cell has no upper half
      {0x0000000200500007u, 64, ByteUnit::kMiB, 8197},
      {0xFFFFFFFFFFFFFFFFu, 64, ByteUnit::kGiB, 17179869183},
      {1023, 64, ByteUnit::kKiB, 0},
  };
  for (const auto& c : back)
    EXPECT_EQ(UnitsFromCell(c.cell, c.bits, c.unit), c.units) << std::hex << c.cell << std::dec << " at " << c.bits;

  const struct {
    std::int64_t units;
    unsigned bits;
    ByteUnit unit;
    bool fits;
    std::uint64_t cell;
  } in[] = {
      {3, 32, ByteUnit::kKiB, true, 3072},
      {4095, 32, ByteUnit::kMiB, true, 0xFFF00000u},
      {4096, 32, ByteUnit::kMiB, false, 0},  // 4 GiB does not fit 32 bits
      {4096, 64, ByteUnit::kMiB, true, 0x100000000u},
      {17179869183, 64, ByteUnit::kGiB, true, 0xFFFFFFFFC0000000u},
      {17179869184, 64, ByteUnit::kGiB, false, 0},
      {-1, 64, ByteUnit::kKiB, false, 0},
      {0, 32, ByteUnit::kGiB, true, 0},
  };
  for (const auto& c : in) {
    std::uint64_t cell = 0;
    EXPECT_EQ(CellFromUnits(c.units, c.bits, c.unit, cell), c.fits) << c.units << " at " << c.bits;
    if (c.fits) {
      EXPECT_EQ(cell, c.cell) << c.units << " at " << c.bits;
    }
  }
}

struct ResultCase {
  std::uint64_t word;
  bool address;  // the Return type is POINTER, STRING or WSTRING
  unsigned bits;
  std::int64_t counted;
  const char* text;
};

// A function that returns a 32-bit BOOL, int or DWORD leaves the upper half of rax as it
// happens to be: only an address result counts every bit.
TEST(WordWidth, OnlyTheBitsTheReturnTypeGivesTheResultCount) {
  const ResultCase cases[] = {
      {0xDEADBEEF00000000u, false, 64, 0, "0 (0x00000000), upper half 0xDEADBEEF not counted"},
      {0xFFFFFFFF00000001u, false, 64, 1, "1 (0x00000001), upper half 0xFFFFFFFF not counted"},
      {0x00000000FFFFFFFFu, false, 64, -1, "-1 (0xFFFFFFFF)"},
      {0x0000000080004005u, false, 64, -2147467259, "-2147467259 (0x80004005)"},
      {0x16, false, 64, 22, "22 (0x00000016)"},
      {0x0000000100000000u, true, 64, 4294967296, "4294967296 (0x0000000100000000)"},
      {0xFFFFFFFFFFFF0000u, true, 64, -65536, "-65536 (0xFFFFFFFFFFFF0000)"},
      {0xFFFFFFFFu, true, 32, -1, "-1 (0xFFFFFFFF)"},
      {0xFFFFFFFFu, false, 32, -1, "-1 (0xFFFFFFFF)"},
      {0x80000000u, false, 32, -2147483648, "-2147483648 (0x80000000)"},
  };
  for (const ResultCase& c : cases) {
    EXPECT_EQ(CountedResult(c.word, c.address, c.bits), c.counted) << std::hex << c.word;
    EXPECT_EQ(CountedResultText(c.word, c.address, c.bits), c.text) << std::hex << c.word;
  }
}

}  // namespace
