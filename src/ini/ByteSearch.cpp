#include "ini/ByteSearch.h"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define ZELK_BYTE_SEARCH_SSE2 1
#endif

namespace {

// Nonzero exactly when one of the four bytes of word is zero.
inline std::uint32_t ZeroByteIn(std::uint32_t word) { return (word - 0x01010101u) & ~word & 0x80808080u; }

const char* FindByteByWords(const char* from, const char* end, char byte) {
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

#ifdef ZELK_BYTE_SEARCH_SSE2
// Sixteen bytes compared at once, the first match read from the mask of the comparison.
// Only whole rounds inside the range are loaded; the last few bytes are walked.
__attribute__((target("sse2"))) const char* FindByteBySse2(const char* from, const char* end, char byte) {
  const __m128i pattern = _mm_set1_epi8(byte);
  const char* at = from;
  // Long stretches without the byte (a zero searched through a whole file) go sixty-four
  // bytes a round; the round that holds a match is looked at again sixteen bytes at a time.
  for (; end - at >= 64; at += 64) {
    const __m128i* block = reinterpret_cast<const __m128i*>(at);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(block), pattern),
                                                  _mm_cmpeq_epi8(_mm_loadu_si128(block + 1), pattern)),
                                     _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(block + 2), pattern),
                                                  _mm_cmpeq_epi8(_mm_loadu_si128(block + 3), pattern)));
    if (_mm_movemask_epi8(any)) break;
  }
  for (; end - at >= 16; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
    if (mask) return at + __builtin_ctz(mask);
  }
  for (; at < end; ++at)
    if (*at == byte) return at;
  return nullptr;
}

// Every x86-64 processor has SSE2; a 32-bit module may run on one without it.
bool HasSse2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return has;
}
#endif

}  // namespace

const char* FindByteInRangeByWords(const char* from, const char* end, char byte) {
  return FindByteByWords(from, end, byte);
}

const char* FindByteInRange(const char* from, const char* end, char byte) {
#ifdef ZELK_BYTE_SEARCH_SSE2
  if (HasSse2()) return FindByteBySse2(from, end, byte);
#endif
  return FindByteByWords(from, end, byte);
}
