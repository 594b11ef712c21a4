// The name a copy takes in the temporary folder when it is asked for under a given name.
#include <gmock/gmock.h>

#include <string>

#include "ini/IniCodePage.h"
#include "installer/CopyFileName.h"

namespace {

using testing::Eq;

struct NameCase {
  const char* requested;
  const char* name;  // null: no usable name, a unique one is chosen instead
};

TEST(CopyFileName, KeepsOnlyTheLastPathComponent) {
  const NameCase cases[] = {
      {"calc.dll", "calc.dll"},
      {"Calc Module.dll", "Calc Module.dll"},
      {"..\\calc.dll", "calc.dll"},
      {"..\\..\\..\\Windows\\System32\\calc.dll", "calc.dll"},
      {"C:\\Windows\\calc.dll", "calc.dll"},
      {"C:calc.dll", "calc.dll"},
      {"../../calc.dll", "calc.dll"},
      {"sub/dir\\calc.dll", "calc.dll"},
      {"\\\\server\\share\\calc.dll", "calc.dll"},
      {"calc.dll:stream", "stream"},
      {"..calc.dll", "..calc.dll"},
      {"calc", "calc"},
      {"CONSOLE.dll", "CONSOLE.dll"},
      {"COM0.dll", "COM0.dll"},
      {"COM10", "COM10"},
      {"nul1.dll", "nul1.dll"},
  };
  for (const NameCase& c : cases) {
    ValueText name("untouched");
    ASSERT_TRUE(CopyFileNameOf(IniCodePage::SingleByte(), c.requested, name)) << c.requested;
    EXPECT_THAT(std::string(name.c_str()), Eq(c.name)) << c.requested;
  }
}

TEST(CopyFileName, RefusesNamesThatNameNoOrdinaryFile) {
  const char* refused[] = {
      "",      ".",        "..",     "...",     " ",           ". .", "C:",      "C:\\",
      "dir\\", "dir/",     "..\\..", "sub\\.",  "NUL",         "nul", "con.txt", "C:\\Temp\\aux.dll",
      "COM1",  "lpt9.dll", "PRN ",   "CONOUT$", "sub/Con .log"};
  for (const char* requested : refused) {
    ValueText name("untouched");
    EXPECT_FALSE(CopyFileNameOf(IniCodePage::SingleByte(), requested, name)) << "'" << requested << "'";
    EXPECT_THAT(std::string(name.c_str()), Eq("untouched")) << "'" << requested << "'";
  }
  ValueText name("untouched");
  EXPECT_FALSE(CopyFileNameOf(IniCodePage::SingleByte(), nullptr, name));
}

// In a double-byte code page the trail byte 0x5C of a character is no backslash: "\x95\x5C\x8E\xA6.dll"
// and "\x94\x5C\x8E\xA6.dll" (two names in code page 932) keep their whole names and stay apart.
TEST(CopyFileName, FindsTheLastComponentByTheCodePagesCharacters) {
  const IniCodePage& shiftJis = *IniCodePage::DoubleByte(932);
  const NameCase cases[] = {
      {"\x95\x5C\x8E\xA6.dll", "\x95\x5C\x8E\xA6.dll"},
      {"\x94\x5C\x8E\xA6.dll", "\x94\x5C\x8E\xA6.dll"},
      {"..\\\x95\x5C\\\x94\x5C\x8E\xA6.dll", "\x94\x5C\x8E\xA6.dll"},
      {"C:\x95\x5C.dll", "\x95\x5C.dll"},
      // Bytes that no double-byte code page takes as a trail byte: the system would read
      // other characters (and a separator) than the module does.
      {"a\x95", nullptr},
      {"\x95/b.dll", nullptr},
  };
  for (const NameCase& c : cases) {
    ValueText name("untouched");
    EXPECT_THAT(CopyFileNameOf(shiftJis, c.requested, name), Eq(c.name != nullptr)) << c.requested;
    EXPECT_THAT(std::string(name.c_str()), Eq(c.name ? c.name : "untouched")) << c.requested;
  }
}

}  // namespace
