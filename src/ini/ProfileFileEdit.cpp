#include "ini/ProfileFileEdit.h"

#include <algorithm>
#include <cstring>

#include "ini/IniFileText.h"

namespace {

// The text the reader takes from a file's bytes.
std::string ReaderText(const ProfileTextCodec& codec, const std::string& bytes) {
  std::string buffer = bytes + std::string(kReadBufferSlack, '\0');
  return IniTextFromFileBytes(std::move(buffer), bytes.size(), codec.toAnsi, codec.codePage);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The ANSI text of UTF-16 units, converted one character at a time, with the unit at which
// each ANSI byte's character starts (kNoUnit inside a character; one more entry for the end).
constexpr std::size_t kNoUnit = static_cast<std::size_t>(-1);

bool ConvertByCharacter(const ProfileTextCodec& codec, const std::u16string& units, std::string& text,
                        std::vector<std::size_t>& unitAt) {
  text.clear();
  unitAt.clear();
  for (std::size_t i = 0; i < units.size();) {
    std::size_t length = IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]) ? 2 : 1;
    if (units[i] < 0x80) {
      // ASCII is itself in every ANSI code page.
      text += static_cast<char>(units[i]);
    } else {
      std::string piece = codec.toAnsi(units.substr(i, length), codec.codePage);
      if (piece.empty()) return false;
      text += piece;
      unitAt.resize(text.size() - piece.size(), kNoUnit);
      unitAt.push_back(i);
      unitAt.resize(text.size(), kNoUnit);
      i += length;
      continue;
    }
    unitAt.push_back(i);
    i += length;
  }
  unitAt.push_back(units.size());
  return true;
}

void AppendUnits(std::string& bytes, const std::u16string& units) {
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
}

bool EditUtf16(const IniCodePage& page, const ProfileTextCodec& codec, const std::string& bytes,
               const std::vector<ProfileEntry>& entries, std::string& edited) {
  const std::string buffer = bytes + std::string(kReadBufferSlack, '\0');
  const std::u16string units = Utf16Units(buffer.data(), buffer.size());
  // The reader's units start after a byte order mark.
  const std::size_t firstByte =
      bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE
          ? 2
          : 0;
  std::string text;
  std::vector<std::size_t> unitAt;
  if (!ConvertByCharacter(codec, units, text, unitAt)) return false;
  // Text of the platform's conversion that its characters do not add up to cannot be mapped.
  if (text != codec.toAnsi(units, codec.codePage)) return false;

  std::vector<TextSplice> splices;
  if (!PlanProfileEdit(page, text, entries, splices)) return false;
  edited.clear();
  std::size_t copied = 0;  // bytes of the file taken over so far
  for (const TextSplice& splice : splices) {
    if (unitAt[splice.start] == kNoUnit || unitAt[splice.end] == kNoUnit) return false;
    std::u16string replacement = codec.toUtf16(splice.text, codec.codePage);
    if (replacement.empty() != splice.text.empty()) return false;
    std::size_t start = firstByte + 2 * unitAt[splice.start];
    std::size_t end = firstByte + 2 * unitAt[splice.end];
    // An odd last byte is a unit to the reader: text after it completes that unit first.
    if (start > bytes.size()) {
      edited.append(bytes, copied, bytes.size() - copied);
      edited += '\0';
      copied = bytes.size();
    } else {
      edited.append(bytes, copied, start - copied);
      copied = std::min(end, bytes.size());
    }
    AppendUnits(edited, replacement);
  }
  edited.append(bytes, copied, std::string::npos);
  return true;
}

}  // namespace

bool EditProfileFileBytes(const IniCodePage& page, const ProfileTextCodec& codec, const std::string& bytes,
                          const std::vector<ProfileEntry>& entries, std::string& edited) {
  std::string planned;
  std::string result;
  const bool utf16 = LooksLikeUtf16(bytes.data(), std::min(bytes.size(), kEncodingProbeSize));
  if (utf16) {
    if (!EditUtf16(page, codec, bytes, entries, result)) return false;
  } else {
    // The reader's text ends at the first zero byte; what follows stays as it is.
    const std::string_view text(bytes.data(), std::strlen(bytes.c_str()));
    std::vector<TextSplice> splices;
    if (!PlanProfileEdit(page, text, entries, splices)) return false;
    result = ApplySplices(bytes, splices);
  }
  // The reader must find the planned text in the edited bytes, in the same encoding.
  const std::string text = ReaderText(codec, bytes);
  if (!EditProfileText(page, text, entries, planned)) return false;
  if (LooksLikeUtf16(result.data(), std::min(result.size(), kEncodingProbeSize)) != utf16 ||
      ReaderText(codec, result) != planned)
    return false;
  edited.swap(result);
  return true;
}
