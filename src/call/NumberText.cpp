#include "call/NumberText.h"

namespace {

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t ParseHex(const char* text) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseHex64(text)));
}

std::int64_t ParseHex64(const char* text) {
  std::uint64_t value = 0;
  // "1Fg" gives 1 * 16 + 15 = 31 and stops at the g; null gives 0.
  for (int digit; text && (digit = HexDigit(*text)) >= 0; ++text)
    value = value * 16u + static_cast<std::uint64_t>(digit);
  return static_cast<std::int64_t>(value);
}

std::int64_t ParseNumber64(const char* text) {
  if (!text) return 0;
  // Tested before white space is skipped, so " 0x10" is read as decimal and gives 0.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseHex64(text + 2);
  while (IsScanSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<std::uint64_t>(*text - '0');
  // Negated while unsigned: 2^63 stays 2^63, which the cast turns into the lowest signed value.
  if (negative) value = 0u - value;
  return static_cast<std::int64_t>(value);
}

// Arithmetic modulo 2^64 keeps the low 32 bits of what arithmetic modulo 2^32 gives.
std::int32_t ParseNumber(const char* text) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseNumber64(text)));
}
