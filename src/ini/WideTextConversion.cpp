#include "ini/WideTextConversion.h"

#include <windows.h>

#include <cstring>

std::string AnsiFromUtf16(const std::u16string& units, unsigned codePage) {
  const WCHAR* source = reinterpret_cast<const WCHAR*>(units.c_str());
  // The terminator is converted too (length -1), so the size asked for includes it.
  const int size = WideCharToMultiByte(codePage, 0, source, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string output(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(codePage, 0, source, -1, &output[0], size, nullptr, nullptr) != size)
    return std::string();
  // The text ends at the first zero byte.
  output.resize(std::strlen(output.c_str()));
  return output;
}
