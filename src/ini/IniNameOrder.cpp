#include "ini/IniNameOrder.h"

#include <cstddef>
#include <cstdint>

#include "ini/IniCodePage.h"

namespace {

struct AsciiFoldTable {
  unsigned char small[256];
  constexpr AsciiFoldTable() : small() {
    for (unsigned byte = 0; byte < 256; ++byte)
      small[byte] = static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  }
};
constexpr AsciiFoldTable kAsciiFold;

unsigned FoldAscii(unsigned char byte) { return kAsciiFold.small[byte]; }

int CompareSingleByte(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    unsigned left = FoldAscii(static_cast<unsigned char>(a[i]));
    unsigned right = FoldAscii(static_cast<unsigned char>(b[i]));
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The character at position (a boundary) as raw bytes, a lead byte as the high 8 bits;
// moves position past it. A lead byte at the very end has no trail and stands alone.
unsigned NextCharacter(const IniCodePage& codePage, std::string_view text, std::size_t& position, bool& doubleByte) {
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

bool SameIniName(const IniCodePage& codePage, std::string_view a, std::string_view b) {
  if (codePage.HasLeadBytes()) return CompareIniNames(codePage, a, b) == 0;
  if (a.size() != b.size()) return false;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i] && FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::uint32_t IniNameHash(const IniCodePage& codePage, std::string_view name) {
  // FNV-1a over the folded characters, then a final mix so that the low bits (the slot of a
  // table of a power of two) depend on every character.
  std::uint64_t hash = 0xCBF29CE484222325u;
  auto mix = [&hash](unsigned character) { hash = (hash ^ character) * 0x100000001B3u; };
  if (!codePage.HasLeadBytes()) {
    for (char byte : name) mix(FoldAscii(static_cast<unsigned char>(byte)));
  } else {
    for (std::size_t position = 0; position < name.size();) {
      bool doubleByte = false;
      unsigned character = NextCharacter(codePage, name, position, doubleByte);
      mix(Fold(codePage, character, doubleByte));
    }
  }
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash);
}

namespace {

constexpr std::size_t kKeySingleBytes = 16;
constexpr std::size_t kKeyCharacters = 8;

}  // namespace

IniOrderKey IniNameOrderKey(const IniCodePage& codePage, std::string_view name) {
  // Names hold no zero byte, so the zero padding of a short name sorts it first.
  std::uint64_t halves[2] = {0, 0};
  if (!codePage.HasLeadBytes()) {
    unsigned char bytes[kKeySingleBytes] = {};
    const std::size_t count = name.size() < kKeySingleBytes ? name.size() : kKeySingleBytes;
    for (std::size_t i = 0; i < count; ++i) bytes[i] = kAsciiFold.small[static_cast<unsigned char>(name[i])];
    for (std::size_t i = 0; i < kKeySingleBytes; ++i) halves[i / 8] = (halves[i / 8] << 8) | bytes[i];
    return IniOrderKey{halves[0], halves[1]};
  }
  std::size_t position = 0;
  for (std::size_t i = 0; i < kKeyCharacters; ++i) {
    unsigned character = 0;
    if (position < name.size()) {
      bool doubleByte = false;
      character = NextCharacter(codePage, name, position, doubleByte);
      character = Fold(codePage, character, doubleByte);
    }
    std::uint64_t& half = halves[i / 4];
    half = (half << 16) | character;
  }
  return IniOrderKey{halves[0], halves[1]};
}
