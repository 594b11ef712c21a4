#include "ini/WideTextConversion.h"

#include <windows.h>

#include <climits>
#include <cstring>

std::string AnsiFromUtf16(const std::u16string& units, unsigned codePage) {
  if (units.size() > (INT_MAX - 2) / 2) return std::string();
  const int size = static_cast<int>(2 * units.size() + 2);
  std::string output(static_cast<std::size_t>(size), '\0');
  // The terminator is converted too (length -1); the text ends at the first zero byte,
  // so a failed conversion leaves it empty.
  WideCharToMultiByte(codePage, 0, reinterpret_cast<const WCHAR*>(units.c_str()), -1, &output[0],
                      size, nullptr, nullptr);
  output.resize(std::strlen(output.c_str()));
  return output;
}
