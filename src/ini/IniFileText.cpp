#include "ini/IniFileText.h"

#include <algorithm>
#include <cstring>

#include "ini/ByteSearch.h"

bool LooksLikeUtf16(const char* bytes, std::size_t count) {
  if (count >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return true;
  return std::memchr(bytes, 0, count) != nullptr;
}

std::u16string Utf16Units(const char* buffer, std::size_t size) {
  auto unitAt = [buffer](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(buffer[2 * i]) |
                                 (static_cast<unsigned char>(buffer[2 * i + 1]) << 8));
  };
  // A 5-byte file in its 8-byte buffer gives 4 units, the third pairing the odd byte with a zero.
  const std::size_t count = size / 2;
  std::size_t first = count > 0 && unitAt(0) == 0xFEFF ? 1 : 0;
  std::size_t end = first;
  while (end < count && unitAt(end) != 0) ++end;
  std::u16string units(end - first, u'\0');
  for (std::size_t i = first; i < end; ++i) units[i - first] = unitAt(i);
  return units;
}

std::string IniTextFromFileBytes(std::string buffer, std::size_t bytesRead, Utf16ToAnsi convert, unsigned codePage) {
  bytesRead = std::min(bytesRead, buffer.size());
  if (LooksLikeUtf16(buffer.data(), std::min(bytesRead, kEncodingProbeSize)))
    return convert(Utf16Units(buffer.data(), buffer.size()), codePage);
  const char* zero = FindByteInRange(buffer.data(), buffer.data() + buffer.size(), '\0');
  buffer.resize(zero ? static_cast<std::size_t>(zero - buffer.data()) : buffer.size());
  return buffer;
}
