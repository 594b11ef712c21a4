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

std::size_t IniLineEnds::Searched(std::size_t position, std::size_t end, std::size_t terminator) {
  searched_ += (end == kNotFound ? text_.size() : end + terminator) - position;
  return end;
}

bool IniLineEnds::Next(std::size_t position, std::size_t& end, std::size_t& terminator) {
  if (crLfEnd_ == kUnknown || position < crLfEnd_) {
    end = Searched(position, FindIniCrLf(codePage_, text_, position), 2);
    if (end != kNotFound) {
      lastCrLfEnd_ = end + 2;
      terminator = 2;
      return true;
    }
    crLfEnd_ = lastCrLfEnd_;
  }
  end = Searched(position, FindIniByte(codePage_, text_, position, '\n'), 1);
  terminator = 1;
  return end != kNotFound;
}

std::size_t SingleByteCrLfEnd(std::string_view text) {
  for (std::size_t i = text.size(); i >= 2; --i)
    if (text[i - 1] == '\n' && text[i - 2] == '\r') return i;
  return 0;
}
