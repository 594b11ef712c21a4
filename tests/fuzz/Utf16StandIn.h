#pragma once
// The native build's stand-in for the platform's UTF-16 conversion: a fixed single-byte code
// page (Latin-1) in which every unit above U+00FF, surrogates included, becomes '?', as the
// platform turns characters its code page lacks into the default character.
#include <string>

inline std::string Latin1FromUtf16(const std::u16string& units, unsigned /*codePage*/) {
  std::string text;
  text.reserve(units.size());
  for (char16_t unit : units) text += unit <= 0xFF ? static_cast<char>(unit) : '?';
  return text;
}
