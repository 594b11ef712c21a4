#include "call/WordWidth.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::uint64_t LowBits(std::uint64_t value, unsigned bits) {
  // Shifting a 64-bit value by 64 is undefined, hence the separate case.
  return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

std::int64_t Signed32(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace

std::uint64_t NumberWord(std::int64_t number, unsigned bits) {
  return LowBits(static_cast<std::uint64_t>(number), bits);
}

std::uint64_t CellFromNumber(std::int64_t number, unsigned bits) {
  // At 64 bits, -1 becomes 0x00000000FFFFFFFF, while 2^32 needs the whole cell.
  if (bits <= 32 || (number >= INT32_MIN && number <= static_cast<std::int64_t>(UINT32_MAX)))
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(number));
  return static_cast<std::uint64_t>(number);
}

std::int64_t NumberFromCell(std::uint64_t cell, unsigned bits) {
  // 0xFFFFFFFF reads back as -1, even if 4294967295 was put in.
  if (bits <= 32 || (cell >> 32) == 0) return Signed32(cell);
  return static_cast<std::int64_t>(cell);
}

std::uint64_t UnitsFromCell(std::uint64_t cell, unsigned bits, ByteUnit unit) {
  return UnsignedUnitsOfBytes(LowBits(cell, bits), unit);
}

bool CellFromUnits(std::int64_t units, unsigned bits, ByteUnit unit, std::uint64_t& cell) {
  std::uint64_t bytes = 0;
  if (units < 0 || !UnsignedBytesOfUnits(static_cast<std::uint64_t>(units), unit, bytes)) return false;
  if (LowBits(bytes, bits) != bytes) return false;
  cell = bytes;
  return true;
}

std::int64_t CountedResult(std::uint64_t word, bool addressResult, unsigned bits) {
  // 0x100000000 counts as 0 for a plain result but as 4294967296 for an address.
  if (bits <= 32 || !addressResult) return Signed32(word);
  return static_cast<std::int64_t>(word);
}

std::string CountedResultText(std::uint64_t word, bool addressResult, unsigned bits) {
  char text[96];
  std::int64_t counted = CountedResult(word, addressResult, bits);
  if (bits > 32 && addressResult) {
    std::snprintf(text, sizeof text, "%" PRId64 " (0x%016" PRIX64 ")", counted, static_cast<std::uint64_t>(counted));
    return text;
  }
  int length =
      std::snprintf(text, sizeof text, "%" PRId64 " (0x%08" PRIX32 ")", counted, static_cast<std::uint32_t>(word));
  std::uint32_t upper = bits > 32 ? static_cast<std::uint32_t>(word >> 32) : 0;
  if (upper != 0) std::snprintf(text + length, sizeof text - length, ", upper half 0x%08" PRIX32 " not counted", upper);
  return text;
}
