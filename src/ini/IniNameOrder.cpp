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

// The character at position (a boundary) as raw bytes, a lead byte as the high 8 bits;
// moves position past it. A lead byte at the very end has no trail and stands alone.
unsigned NextCharacter(const IniCodePage& codePage, std::string_view text, std::size_t& position,
                       bool& doubleByte) {
  unsigned char byte = static_cast<unsigned char>(text[position]);
  doubleByte = codePage.IsLeadByte(byte) && position + 1 < text.size();
  if (!doubleByte) {
    ++position;
    return byte;
  }
  unsigned character = (unsigned{byte} << 8) | static_cast<unsigned char>(text[position + 1]);
  position += 2;
  return character;
}

unsigned Fold(const IniCodePage& codePage, unsigned character, bool doubleByte) {
  return doubleByte ? codePage.FoldDoubleByte(static_cast<std::uint16_t>(character))
                    : FoldAscii(static_cast<unsigned char>(character));
}

}  // namespace

int CompareIniNames(const IniCodePage& codePage, std::string_view a, std::string_view b) {
  if (!codePage.HasLeadBytes()) return CompareSingleByte(a, b);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    bool leftDouble = false;
    bool rightDouble = false;
    unsigned left = NextCharacter(codePage, a, i, leftDouble);
    unsigned right = NextCharacter(codePage, b, j, rightDouble);
    if (left == right) continue;  // the same bytes fold alike; most names share long starts
    left = Fold(codePage, left, leftDouble);
    right = Fold(codePage, right, rightDouble);
    if (left != right) return left < right ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::uint64_t IniNameOrderKey(const IniCodePage& codePage, std::string_view name) {
  // Names hold no zero byte, so the zero padding of a short name sorts it first.
  std::uint64_t key = 0;
  if (!codePage.HasLeadBytes()) {
    for (std::size_t i = 0; i < 8; ++i)
      key = (key << 8) | (i < name.size() ? FoldAscii(static_cast<unsigned char>(name[i])) : 0u);
    return key;
  }
  std::size_t position = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned character = 0;
    if (position < name.size()) {
      bool doubleByte = false;
      character = NextCharacter(codePage, name, position, doubleByte);
      character = Fold(codePage, character, doubleByte);
    }
    key = (key << 16) | character;
  }
  return key;
}
