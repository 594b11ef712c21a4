#include "ini/IniTextScan.h"

#include "ini/ByteSearch.h"
#include "ini/IniCodePage.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

std::size_t FindSingleByte(std::string_view text, std::size_t from, char byte) {
  if (from >= text.size()) return kNotFound;
  const char* found = FindByteInRange(text.data() + from, text.data() + text.size(), byte);
  return found ? static_cast<std::size_t>(found - text.data()) : kNotFound;
}

}  // namespace

std::size_t FindIniByte(const IniCodePage& codePage, std::string_view text, std::size_t from, char byte) {
  if (!codePage.HasLeadBytes()) return FindSingleByte(text, from, byte);
  for (std::size_t i = from; i < text.size();) {
    unsigned char current = static_cast<unsigned char>(text[i]);
    if (codePage.IsLeadByte(current)) {
      i += 2;  // the byte after a lead byte is its trail, whatever its value
      continue;
    }
    if (text[i] == byte) return i;
    ++i;
  }
  return kNotFound;
}

std::size_t FindIniCrLf(const IniCodePage& codePage, std::string_view text, std::size_t from) {
  // CR and LF are never lead bytes: after a counted CR the LF starts a character as well.
  for (std::size_t cr = FindIniByte(codePage, text, from, '\r'); cr != kNotFound;
       cr = FindIniByte(codePage, text, cr + 1, '\r')) {
    if (cr + 1 < text.size() && text[cr + 1] == '\n') return cr;
  }
  return kNotFound;
}

bool IniLineEnds::Next(std::size_t position, std::size_t& end, std::size_t& terminator) {
  if (crLfLeft_) {
    end = FindIniCrLf(codePage_, text_, position);
    crLfLeft_ = end != std::string_view::npos;
    terminator = 2;
  }
  if (!crLfLeft_) {
    end = FindIniByte(codePage_, text_, position, '\n');
    terminator = 1;
  }
  return end != std::string_view::npos;
}
