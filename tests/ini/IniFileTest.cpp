// CIniFile on real files: opening, the encoding probe, UTF-16 conversion, and the rules of
// the reader as they show through files written byte by byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ini/IniCodePage.h"
#include "ini/IniFile.h"
#include "ini/SystemCodePage.h"
#include "support/TestFiles.h"

namespace {

using std::string;

// The return value and the text are kept together because the reader has three outcomes: a value,
// an empty text for a missing key in a known section (still found), and the default for an unknown
// section (not found).
struct Answer {
  bool found;
  string text;
  bool operator==(const Answer& other) const { return found == other.found && text == other.text; }
};

// Lets a failed comparison print both parts, with control and non-ASCII bytes escaped.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << (answer.found ? "found " : "missing ") << testing::PrintToString(answer.text);
}

Answer Get(const CIniFile& ini, const string& section, const string& key) {
  char output[260];
  // The filler makes a missing terminator visible: the text would then run on into X characters,
  // and strnlen stops at the buffer's end.
  std::memset(output, 'X', sizeof output);
  bool found = ini.GetString(section.c_str(), key.c_str(), "default", output, sizeof output);
  return Answer{found, string(output, strnlen(output, sizeof output))};
}

// Copies the names, since the pointers stay valid only until the reader's next load.
std::vector<string> Sections(const CIniFile& ini) {
  std::vector<const char*> names;
  ini.GetSectionNames(names);
  return std::vector<string>(names.begin(), names.end());
}

// UTF-16 little-endian bytes of an ASCII or UTF-16 text.
string Utf16Le(const std::u16string& text, bool mark) {
  // Without the mark, the reader has to recognise UTF-16 from the content alone.
  string bytes = mark ? string("\xFF\xFE") : string();
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The mark is always written, so the big-endian case tests a file that announces its byte order.
string Utf16Be(const std::u16string& text) {
  string bytes = "\xFE\xFF";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

struct FileCase {
  const char* what;
  string bytes;
  string section;
  string key;
  Answer expected;
};

// Names the case in test output in place of a dump of its bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.what; }

class IniFileCases : public testing::TestWithParam<FileCase> {};

// Each case gets its own folder and goes through a real file, so opening, probing and conversion
// are all covered. Load must succeed even where the lookup is expected to fail.
TEST_P(IniFileCases, LoadAndLookUp) {
  const FileCase& c = GetParam();
  ScratchFolder folder;
  string path = folder.File("case.ini");
  WriteFileBytes(path, c.bytes);
  CIniFile ini;
  ASSERT_TRUE(ini.Load(path.c_str()));
  EXPECT_EQ(Get(ini, c.section, c.key), c.expected);
}

const std::u16string kSample = u"[DLL1]\r\nModule=test.dll\r\nFunc=Add\r\n";
// Past the probe's 1024 bytes, in a section of its own.
const string kFiller = "[filler]\r\n" + string(1100, ';') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, IniFileCases,
    testing::Values(
        FileCase{"ANSI with CR LF", "[DLL1]\r\nModule=test.dll\r\n", "dll1", "MODULE", {true, "test.dll"}},
        FileCase{"UTF-16 with mark", Utf16Le(kSample, true), "DLL1", "Func", {true, "Add"}},
        FileCase{"UTF-16 without mark", Utf16Le(kSample, false), "DLL1", "Module", {true, "test.dll"}},
        FileCase{"UTF-16 with an odd last byte", Utf16Le(u"[s]\r\nk=v", true) + "A", "s", "k", {true, "vA"}},
        FileCase{"UTF-16 ending after its mark and one byte",
                 "\xFF\xFE"
                 "A",
                 "A",
                 "k",
                 {false, "default"}},
        FileCase{"UTF-16 ends at a zero unit",
                 Utf16Le(u"[s]\r\nk=v\r\n", true) + string(2, '\0') + Utf16Le(u"[t]\r\nk=w\r\n", false),
                 "t",
                 "k",
                 {false, "default"}},
        FileCase{"UTF-16 big-endian names are not found", Utf16Be(kSample), "DLL1", "Module", {false, "default"}},
        FileCase{"ANSI with a zero byte in the first 1024 bytes is read as UTF-16",
                 string("[DLL1]\r\nModule=a.dll\r\n\0\r\n", 25),
                 "DLL1",
                 "Module",
                 {false, "default"}},
        FileCase{"ANSI with a zero byte after 1024 bytes ends there",
                 kFiller + "[DLL1]\r\nModule=a.dll" + string(1, '\0') + "x\r\nFunc=f\r\n",
                 "DLL1",
                 "Module",
                 {true, "a.dll"}},
        FileCase{"text after that zero byte is gone",
                 kFiller + "[DLL1]\r\nModule=a.dll" + string(1, '\0') + "x\r\nFunc=f\r\n",
                 "DLL1",
                 "Func",
                 {true, ""}},
        FileCase{"no line end at all", "[DLL1]\r\nModule=a.dll", "DLL1", "Module", {true, "a.dll"}},
        FileCase{"a lone header without line end", "[DLL1]", "DLL1", "Module", {true, ""}},
        FileCase{"CR-only line ends", "[DLL1]\rModule=a.dll\r", "DLL1", "Module", {true, ""}},
        FileCase{"LF-only line ends", "[DLL1]\nModule=a.dll\n", "DLL1", "Module", {true, "a.dll"}},
        FileCase{"mixed line ends join LF lines before a CR LF",
                 "[DLL1]\r\nModule=a.dll\nFunc=f\r\n",
                 "DLL1",
                 "Module",
                 {true, "a.dll\nFunc=f"}},
        FileCase{"value of 300 bytes", "[s]\r\nk=" + string(300, 'v') + "\r\n", "s", "k", {true, string(259, 'v')}},
        FileCase{
            "section name of 259 bytes", "[" + string(259, 'n') + "]\r\nk=v\r\n", string(259, 'n'), "k", {true, "v"}},
        FileCase{"section name of 300 bytes opens nothing",
                 "[" + string(300, 'n') + "]\r\nk=v\r\n",
                 string(300, 'n'),
                 "k",
                 {false, "default"}},
        FileCase{"the 259-byte start of a 300-byte name is no section",
                 "[" + string(300, 'n') + "]\r\nk=v\r\n",
                 string(259, 'n'),
                 "k",
                 {false, "default"}}));

TEST(IniFile, MissingFileAnswersFalseAndLookupsGiveTheDefault) {
  ScratchFolder folder;
  CIniFile ini;
  EXPECT_FALSE(ini.Load(folder.File("absent.ini").c_str()));
  EXPECT_EQ(Get(ini, "DLL1", "Module"), (Answer{false, "default"}));
  EXPECT_TRUE(Sections(ini).empty());
}

// An empty file is a successful load, unlike a missing one, though lookups answer the same after
// both.
TEST(IniFile, EmptyFileLoadsWithoutSections) {
  ScratchFolder folder;
  string path = folder.File("empty.ini");
  WriteFileBytes(path, "");
  CIniFile ini;
  EXPECT_TRUE(ini.Load(path.c_str()));
  EXPECT_TRUE(Sections(ini).empty());
  EXPECT_EQ(Get(ini, "DLL1", "Module"), (Answer{false, "default"}));
}

TEST(IniFile, LookupsBeforeAnyLoadSeeAnEmptyTable) {
  CIniFile ini;
  EXPECT_EQ(Get(ini, "DLL1", "Module"), (Answer{false, "default"}));
}

// Section b is in both files, so a reader that merged them would still find k=2. The empty but
// found answer shows that the section was replaced. The failed load at the end also clears what
// the second load had read.
TEST(IniFile, EachLoadStartsOverAndAFailedLoadLeavesNothing) {
  ScratchFolder folder;
  string first = folder.File("first.ini");
  string second = folder.File("second.ini");
  WriteFileBytes(first, "[a]\r\nk=1\r\n[b]\r\nk=2\r\n");
  WriteFileBytes(second, "[b]\r\nj=3\r\n");
  CIniFile ini;
  ASSERT_TRUE(ini.Load(first.c_str()));
  ASSERT_TRUE(ini.Load(second.c_str()));
  EXPECT_EQ(Sections(ini), (std::vector<string>{"b"}));
  EXPECT_EQ(Get(ini, "b", "k"), (Answer{true, ""}));
  EXPECT_EQ(Get(ini, "b", "j"), (Answer{true, "3"}));
  EXPECT_FALSE(ini.Load(folder.File("absent.ini").c_str()));
  EXPECT_TRUE(Sections(ini).empty());
}

// The second write needs the file to be free while the reader is alive, and the old value shows
// that lookups do not go back to the disk.
TEST(IniFile, TheFileIsReadOnceAndNotHeldOpen) {
  ScratchFolder folder;
  string path = folder.File("staged.ini");
  WriteFileBytes(path, "[DLL1]\r\nModule=a.dll\r\n");
  CIniFile ini;
  ASSERT_TRUE(ini.Load(path.c_str()));
  // Replacing the file works while the reader lives, and the reader keeps what it read.
  WriteFileBytes(path, "[DLL1]\r\nModule=b.dll\r\n");
  EXPECT_EQ(Get(ini, "DLL1", "Module"), (Answer{true, "a.dll"}));
}

TEST(IniFile, FileHeldOpenForWritingCannotBeLoaded) {
  ScratchFolder folder;
  string path = folder.File("locked.ini");
  WriteFileBytes(path, "[DLL1]\r\nModule=a.dll\r\n");
  // This share mode would admit another reader, so the refusal comes from the way Load opens the
  // file. That keeps it from reading a file that is still being written.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  CIniFile ini;
  EXPECT_FALSE(ini.Load(path.c_str()));
  CloseHandle(writer);
  // The same object loads once the writer is gone, so a failed attempt does not spoil it.
  EXPECT_TRUE(ini.Load(path.c_str()));
}

TEST(IniFile, SectionNamesPointIntoTheReaderUntilTheNextLoad) {
  ScratchFolder folder;
  string path = folder.File("names.ini");
  // The order shows the comparison rules. Letters compare as lower case, which puts the underscore
  // (0x5F) before d (0x64), though it would come after a capital D. Digits compare one by one, so
  // DLL10 precedes DLL2. [dll1] and [DLL1] are one section, listed once under the spelling that
  // came first.
  WriteFileBytes(path, "[FileComponent]\r\n[DLL2]\r\n[_x]\r\n[DLL10]\r\n[dll1]\r\nk=v\r\n[DLL1]\r\n");
  CIniFile ini;
  ASSERT_TRUE(ini.Load(path.c_str()));
  std::vector<const char*> names;
  ini.GetSectionNames(names);
  ASSERT_EQ(std::vector<string>(names.begin(), names.end()),
            (std::vector<string>{"_x", "dll1", "DLL10", "DLL2", "FileComponent"}));
  char value[260];
  // Start-up's walk: each listed name handed back as the section.
  for (const char* name : names) EXPECT_TRUE(ini.GetString(name, "k", "", value, sizeof value)) << name;
  // Holds the answer for the last name, FileComponent, which has no key k: found, with an empty
  // text instead of an old value.
  EXPECT_STREQ(value, "");
}

TEST(IniFile, DoubleByteCodePageConvertsUtf16AndFoldsFullWidthLetters) {
  ScratchFolder folder;
  string path = folder.File("japanese.ini");
  // [ＤＬＬ１] with a key of kana and a value of kanji, as UTF-16.
  WriteFileBytes(path, Utf16Le(u"[\uFF24\uFF2C\uFF2C\uFF11]\r\n\u30AD\u30FC=\u5024\u30BD\r\n", true));
  // The code page is given explicitly, so the result does not depend on the machine's own setting.
  CIniFile ini(*IniCodePage::DoubleByte(932));
  ASSERT_TRUE(ini.Load(path.c_str()));
  // Shift-JIS bytes; 0x83 0x5C (katakana so) ends in the byte of a backslash.
  EXPECT_EQ(Sections(ini), (std::vector<string>{"\x82\x63\x82\x6B\x82\x6B\x82\x50"}));
  // Looks up the section in full-width lower case: the second byte of each letter is 0x21 higher,
  // as 0x63 becomes 0x84 for D. The key's last byte, 0x5B, equals an opening bracket and must be
  // read as half of a character.
  EXPECT_EQ(Get(ini, "\x82\x84\x82\x8C\x82\x8C\x82\x50", "\x83\x4C\x81\x5B"), (Answer{true, "\x92\x6C\x83\x5C"}));
}

// In UTF-8 (code page 65001) most characters take 3 bytes: a buffer of 2 bytes per unit
// would fail the conversion and the whole description would read as empty.
TEST(IniFile, Utf8CodePageConvertsUtf16TextOfMostlyWideCharacters) {
  ScratchFolder folder;
  // UTF-8 has no lead bytes in the double-byte sense, so the table is empty.
  const IniCodePage utf8(65001, nullptr, 0);
  // The first text has 28 units after the mark and needs 64 bytes in UTF-8, more than the 56 that
  // two bytes per unit would give. The comment line of repeated characters is there to push it
  // over. The second needs only 43 bytes for 27 units and checks that surrogate pairs are joined
  // into one character.
  const struct {
    const char* what;
    std::u16string text;
    string section, key, value;
  } cases[] = {
      {"kana and kanji, 3 bytes each",
       u"[\u8868\u793A]\r\n;\u8868\u793A\u8868\u793A\u8868\u793A\u8868\u793A\u8868\u793A\u8868\u793A\r\n"
       u"\u30AD\u30FC=\u5024\u30BD\r\n",
       "\xE8\xA1\xA8\xE7\xA4\xBA", "\xE3\x82\xAD\xE3\x83\xBC", "\xE5\x80\xA4\xE3\x82\xBD"},
      {"characters beyond the BMP, 4 bytes for 2 units",
       u"[\xD83D\xDE00]\r\n;\xD83D\xDE00\xD83D\xDE00\xD83D\xDE00\xD83D\xDE00\xD83D\xDE00\xD83D\xDE00\r\n"
       u"k=\xD83D\xDE00\r\n",
       "\xF0\x9F\x98\x80", "k", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // Both cases write to the same path, which works because a reader does not keep its file open.
    string path = folder.File("utf8.ini");
    WriteFileBytes(path, Utf16Le(c.text, true));
    CIniFile ini(utf8);
    ASSERT_TRUE(ini.Load(path.c_str())) << c.what;
    EXPECT_EQ(Sections(ini), (std::vector<string>{c.section})) << c.what;
    EXPECT_EQ(Get(ini, c.section, c.key), (Answer{true, c.value})) << c.what;
  }
}

TEST(IniFile, SystemCodePageMatchesThePlatformLeadByteTest) {
  const IniCodePage& page = SystemCodePage();
  for (unsigned byte = 0; byte < 256; ++byte)
    EXPECT_EQ(page.IsLeadByte(static_cast<unsigned char>(byte)), IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0) << byte;
}

// The Ex call takes the code page number, so these tables are compared whatever the system's own
// code page is.
TEST(IniFile, KnownDoubleByteTablesMatchThePlatform) {
  for (unsigned number : {932u, 936u, 949u, 950u}) {
    const IniCodePage& page = *IniCodePage::DoubleByte(number);
    for (unsigned byte = 0; byte < 256; ++byte)
      EXPECT_EQ(page.IsLeadByte(static_cast<unsigned char>(byte)),
                IsDBCSLeadByteEx(number, static_cast<BYTE>(byte)) != 0)
          << number << " " << byte;
  }
}

}  // namespace
