#include "ini/ByteSearch.h"

#include <cstdint>
#include <cstring>

namespace {

// Nonzero exactly when one of the four bytes of word is zero.
inline std::uint32_t ZeroByteIn(std::uint32_t word) { return (word - 0x01010101u) & ~word & 0x80808080u; }

}  // namespace

const char* FindByteInRange(const char* from, const char* end, char byte) {
  const std::uint32_t pattern = 0x01010101u * static_cast<unsigned char>(byte);
  const char* at = from;
  // Sixteen bytes a round until one of them matches; the bytes walk finds which.
  for (; end - at >= 16; at += 16) {
    std::uint32_t words[4];
    std::memcpy(words, at, sizeof words);
    if (ZeroByteIn(words[0] ^ pattern) | ZeroByteIn(words[1] ^ pattern) | ZeroByteIn(words[2] ^ pattern) |
        ZeroByteIn(words[3] ^ pattern))
      break;
  }
  for (; at < end; ++at)
    if (*at == byte) return at;
  return nullptr;
}
