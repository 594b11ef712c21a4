#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/ProfileFileEdit.h"

namespace {

using testing::Eq;

using Entries = std::vector<ProfileEntry>;

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}
const std::string kMark = "\xFF\xFE";

// Latin-1 as the code page: units above U+00FF become "?", as the platform turns characters
// its code page lacks into the default character.
std::string Latin1FromUnits(const std::u16string& units, unsigned) {
  std::string text;
  for (char16_t unit : units) text += unit <= 0xFF ? static_cast<char>(unit) : '?';
  return text;
}
std::u16string UnitsFromLatin1(const std::string& text, unsigned) {
  std::u16string units;
  for (char c : text) units += static_cast<char16_t>(static_cast<unsigned char>(c));
  return units;
}
const ProfileTextCodec kLatin1{&Latin1FromUnits, &UnitsFromLatin1, 1252};

// A few characters of code page 932, two with the trail byte 0x5C, and a full-width equals
// sign that converts to "=" (the platform's best-fit conversion does such things).
const struct {
  char16_t unit;
  const char* bytes;
} kShiftJisCharacters[] = {{u'\u8868', "\x95\x5C"}, {u'\u80FD', "\x94\x5C"}, {u'\u793A', "\x8E\xA6"}, {u'\uFF1D', "="}};
std::string ShiftJisFromUnits(const std::u16string& units, unsigned) {
  std::string text;
  for (char16_t unit : units) {
    std::string piece = unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "?";
    for (const auto& c : kShiftJisCharacters)
      if (c.unit == unit) piece = c.bytes;
    text += piece;
  }
  return text;
}
std::u16string UnitsFromShiftJis(const std::string& text, unsigned) {
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      units += static_cast<char16_t>(byte);
      ++i;
      continue;
    }
    char16_t unit = u'\u30FB';  // a double-byte character this table lacks
    for (const auto& c : kShiftJisCharacters)
      if (text.compare(i, 2, c.bytes) == 0) unit = c.unit;
    units += unit;
    i += 2;
  }
  return units;
}
const ProfileTextCodec kShiftJis{&ShiftJisFromUnits, &UnitsFromShiftJis, 932};

struct FileCase {
  const char* name;
  std::string bytes;
  Entries entries;
  std::string expected;
};

std::string Edited(const IniCodePage& page, const ProfileTextCodec& codec, const std::string& bytes,
                   const Entries& entries) {
  std::string edited = "untouched";
  EXPECT_TRUE(EditProfileFileBytes(page, codec, bytes, entries, edited));
  return edited;
}

// UTF-16 files are edited in their units and stay UTF-16, with characters that the code
// page lacks; ANSI files as they stand. Bytes past the end of the text stay.
TEST(ProfileFileEdit, EditsEachFileInTheEncodingTheReaderFindsInIt) {
  const FileCase cases[] = {
      {"UTF-16 with its mark, a character the code page lacks and blanks kept",
       kMark + Utf16Le(u"; \u4E00\r\n[ DLL1 ]\r\n[DLL1]\r\nSilent= Yes\r\nSource=Binary, Row\r\n"),
       {{"DLL1", "Source", "BinaryDefered,C:\\t\\a.dll"}, {"ProductCode", "ProductCode", "{P}"}},
       kMark + Utf16Le(u"; \u4E00\r\n[ DLL1 ]\r\n[DLL1]\r\nSilent= Yes\r\nSource=BinaryDefered,C:\\t\\a.dll\r\n"
                       u"[ProductCode]\r\nProductCode={P}\r\n")},
      {"UTF-16 without a mark",
       Utf16Le(u"[DLL1]\r\nSource=Local"),
       {{"DLL1", "Func", "F"}},
       Utf16Le(u"[DLL1]\r\nSource=Local\r\nFunc=F\r\n")},
      {"UTF-16 text that ends at a zero unit: what follows it stays",
       kMark + Utf16Le(u"[DLL1]\r\nSource=a\r\n") + std::string("\0\0junk", 6),
       {{"DLL2", "Source", "b"}},
       kMark + Utf16Le(u"[DLL1]\r\nSource=a\r\n[DLL2]\r\nSource=b\r\n") + std::string("\0\0junk", 6)},
      {"UTF-16 of an odd size: the last byte is a unit of its own",
       kMark + Utf16Le(u"[DLL1]\r\nSource=a") + "b",
       {{"DLL1", "Func", "F"}},
       kMark + Utf16Le(u"[DLL1]\r\nSource=ab\r\nFunc=F\r\n")},
      {"ANSI text that ends at a zero byte past the probe: what follows it stays",
       "[DLL1]\r\nSource=a\r\n" + std::string(1100, ';') + "\r\n" + std::string("\0[DLL2]\r\n", 9),
       {{"DLL2", "Source", "b"}},
       "[DLL1]\r\nSource=a\r\n" + std::string(1100, ';') + "\r\n[DLL2]\r\nSource=b\r\n" +
           std::string("\0[DLL2]\r\n", 9)},
      {"an empty file", "", {{"P", "K", "v"}}, "[P]\nK=v\n"},
  };
  for (const FileCase& c : cases)
    EXPECT_THAT(Edited(IniCodePage::SingleByte(), kLatin1, c.bytes, c.entries), Eq(c.expected)) << c.name;
}

// The reader sees UTF-16 text through the code page's conversion: the edit finds entries
// as the reader does, character for character, and writes the units of the new text.
TEST(ProfileFileEdit, FindsUtf16EntriesThroughTheCodePagesConversion) {
  const IniCodePage& page = *IniCodePage::DoubleByte(932);
  const FileCase cases[] = {
      {"double-byte names with trail bytes 0x5C",
       kMark + Utf16Le(u"[\u8868\u793A]\r\nModule=\u8868\u793A.dll\r\n[\u80FD\u793A]\r\nModule=\u80FD\u793A.dll\r\n"),
       {{"\x95\x5C\x8E\xA6", "Source", "BinaryDefered,C:\\t\\\x95\x5C\x8E\xA6.dll"}},
       kMark + Utf16Le(u"[\u8868\u793A]\r\nModule=\u8868\u793A.dll\r\nSource=BinaryDefered,C:\\t\\\u8868\u793A.dll\r\n"
                       u"[\u80FD\u793A]\r\nModule=\u80FD\u793A.dll\r\n")},
      {"a full-width equals sign that the conversion makes \"=\"",
       kMark + Utf16Le(u"[D]\r\nSource\uFF1DBinary, Row\r\n"),
       {{"D", "Source", "Local"}},
       kMark + Utf16Le(u"[D]\r\nSource\uFF1DLocal\r\n")},
  };
  for (const FileCase& c : cases) EXPECT_THAT(Edited(page, kShiftJis, c.bytes, c.entries), Eq(c.expected)) << c.name;
}

TEST(ProfileFileEdit, RefusesWhatTheReaderWouldNotReadBack) {
  const IniCodePage& page = *IniCodePage::DoubleByte(932);
  const struct {
    const char* name;
    std::string bytes;
    ProfileEntry entry;
  } cases[] = {
      // 0x88 0x9F is a character the table lacks: written as UTF-16 it would read back as another.
      {"a value that UTF-16 cannot carry", kMark + Utf16Le(u"[D]\r\n"), {"D", "Source", "\x88\x9F"}},
      {"an entry no line can hold", "[D]\r\n", {"D", "Source", "a\r\nb"}},
  };
  for (const auto& c : cases) {
    std::string edited = "untouched";
    EXPECT_FALSE(EditProfileFileBytes(page, kShiftJis, c.bytes, {c.entry}, edited)) << c.name;
    EXPECT_THAT(edited, Eq("untouched")) << c.name;
  }
}

}  // namespace
