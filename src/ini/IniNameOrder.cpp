#include "ini/IniNameOrder.h"

#include <cstddef>
#include <cstdint>

#include "ini/IniCodePage.h"

namespace {

unsigned FoldAscii(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

int CompareSingleByte(std::string_view a, std::string_view b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    unsigned left = FoldAscii(static_cast<unsigned char>(a[i]));
    unsigned right = FoldAscii(static_cast<unsigned char>(b[i]));
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The character at position (a boundary) as a comparable value; moves position past it.
// A lead byte at the very end has no trail byte and counts as a single byte.
unsigned NextCharacter(const IniCodePage& codePage, std::string_view text, std::size_t& position) {
  unsigned char byte = static_cast<unsigned char>(text[position]);
  if (codePage.IsLeadByte(byte) && position + 1 < text.size()) {
    unsigned character = (unsigned{byte} << 8) | static_cast<unsigned char>(text[position + 1]);
    position += 2;
    return codePage.FoldDoubleByte(static_cast<std::uint16_t>(character));
  }
  ++position;
  return FoldAscii(byte);
}

}  // namespace

int CompareIniNames(const IniCodePage& codePage, std::string_view a, std::string_view b) {
  if (!codePage.HasLeadBytes()) return CompareSingleByte(a, b);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned left = NextCharacter(codePage, a, i);
    unsigned right = NextCharacter(codePage, b, j);
    if (left != right) return left < right ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}
