#include "call/GuidText.h"

#include <cstring>

namespace {

// Where each byte's two digits stand in the text: Data1, Data2 and Data3 are written most
// significant byte first, so their bytes run backwards.
constexpr std::size_t kDigitsOfByte[kGuidBytes] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSeparatorPlace(std::size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

}  // namespace

bool ParseRegistryGuid(const char* text, unsigned char (&bytes)[kGuidBytes]) {
  if (!text || std::strlen(text) != kGuidTextLength || text[0] != '{' || text[kGuidTextLength - 1] != '}') return false;
  for (std::size_t i = 1; i + 1 < kGuidTextLength; ++i) {
    if (IsSeparatorPlace(i) ? text[i] != '-' : HexValue(text[i]) < 0) return false;
  }
  for (std::size_t b = 0; b < kGuidBytes; ++b) {
    const std::size_t at = kDigitsOfByte[b];
    bytes[b] = static_cast<unsigned char>(HexValue(text[at]) * 16 + HexValue(text[at + 1]));
  }
  return true;
}

void FormatRegistryGuid(const unsigned char (&bytes)[kGuidBytes], char (&text)[kGuidTextLength + 1]) {
  static const char kDigits[] = "0123456789ABCDEF";
  text[0] = '{';
  for (std::size_t i = 1; i + 1 < kGuidTextLength; ++i)
    if (IsSeparatorPlace(i)) text[i] = '-';
  text[kGuidTextLength - 1] = '}';
  text[kGuidTextLength] = '\0';
  for (std::size_t b = 0; b < kGuidBytes; ++b) {
    const std::size_t at = kDigitsOfByte[b];
    text[at] = kDigits[bytes[b] >> 4];
    text[at + 1] = kDigits[bytes[b] & 0x0F];
  }
}
