#pragma once
#include <cstdint>
#include <string_view>

class IniCodePage;

// The order of section and key names: ASCII capitals fold to small letters, bytes compare
// unsigned, a shorter name sorts before a longer one with the same start. In a double-byte
// code page a lead byte and the byte after it compare as one 16-bit value (so after every
// single byte), and that trail byte is never folded as if it were a letter.
// Answers < 0, 0 (the same name) or > 0.
int CompareIniNames(const IniCodePage& codePage, std::string_view a, std::string_view b);

// CompareIniNames(codePage, a, b) == 0, answered sooner for names that differ: single bytes
// compare from the end, where the names of one family ("DLL17", "DLL18") part.
bool SameIniName(const IniCodePage& codePage, std::string_view a, std::string_view b);

// A hash of the folded characters that CompareIniNames compares: names it calls the same
// hash alike, whatever their letter case.
std::uint32_t IniNameHash(const IniCodePage& codePage, std::string_view name);

// The start of a name (16 single bytes, or 8 characters of a double-byte code page) as a
// number that orders as the name does: different keys decide the order, equal keys leave it
// to CompareIniNames. Sorting and searching compare keys first and so rarely touch the text.
struct IniOrderKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const IniOrderKey& other) const { return high == other.high && low == other.low; }
  bool operator!=(const IniOrderKey& other) const { return !(*this == other); }
  bool operator<(const IniOrderKey& other) const { return high != other.high ? high < other.high : low < other.low; }
};
IniOrderKey IniNameOrderKey(const IniCodePage& codePage, std::string_view name);
