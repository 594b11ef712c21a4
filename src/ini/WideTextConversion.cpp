#include "ini/WideTextConversion.h"

#include <windows.h>

#include <climits>
#include <cstring>

std::string AnsiFromUtf16(const std::u16string& units, unsigned codePage) {
  const WCHAR* source = reinterpret_cast<const WCHAR*>(units.c_str());
  // The terminator is converted too (length -1), so the size asked for includes it.
  const int size = WideCharToMultiByte(codePage, 0, source, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string output(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(codePage, 0, source, -1, &output[0], size, nullptr, nullptr) != size) return std::string();
  // The text ends at the first zero byte.
  output.resize(std::strlen(output.c_str()));
  return output;
}

std::u16string Utf16FromAnsi(const std::string& text, unsigned codePage) {
  if (text.empty()) return std::u16string();
  // The platform call takes an int length, and -1 would mean zero-terminated text.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::u16string();
  const int length = static_cast<int>(text.size());
  // With the length given, no terminator is counted and zero bytes inside the text are converted
  // too.
  const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return std::u16string();
  std::u16string units(static_cast<std::size_t>(size), u'\0');
  if (MultiByteToWideChar(codePage, 0, text.data(), length, reinterpret_cast<WCHAR*>(&units[0]), size) != size)
    return std::u16string();
  return units;
}
