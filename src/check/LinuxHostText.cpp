#include "HostText.h"

namespace {

// Latin-1 stands in for the target's ANSI code page: characters beyond it become '?', as
// characters that a code page lacks become its default character.
std::string Latin1FromUtf16(const std::u16string& units, unsigned) {
  std::string text;
  text.reserve(units.size());
  for (char16_t unit : units) text.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
  return text;
}

}  // namespace

const IniCodePage& HostIniCodePage(unsigned requested) {
  const IniCodePage* doubleByte = IniCodePage::DoubleByte(requested);
  return doubleByte ? *doubleByte : IniCodePage::SingleByte();
}

Utf16ToAnsi HostUtf16ToAnsi() { return &Latin1FromUtf16; }

unsigned HostConversionCodePage(unsigned requested) { return requested; }
