// Path parts under single-byte and double-byte code pages.
#include <gmock/gmock.h>

#include <string>

#include "ini/IniCodePage.h"
#include "installer/PathComponents.h"

namespace {

using testing::Eq;

const IniCodePage& Page(unsigned number) {
  return number == 0 ? IniCodePage::SingleByte() : *IniCodePage::DoubleByte(number);
}

// Characters whose trail byte is 0x5C, the backslash: 932 "\x95\x5C" and "\x94\x5C",
// 936 "\xD5\x5C", 949 "\xB0\x5C" (a lead byte before a byte that is no trail there), 950
// "\xA5\x5C".
TEST(PathComponents, TheLastComponentEndsAtSeparatorsThatStartACharacter) {
  const struct {
    unsigned page;
    const char* path;
    const char* last;
  } cases[] = {
      {0, "C:\\t\\calc.dll", "calc.dll"},
      {0, "\x95\x5C\x8E\xA6.dll", "\x8E\xA6.dll"},
      {932, "\x95\x5C\x8E\xA6.dll", "\x95\x5C\x8E\xA6.dll"},
      {932, "sub\\\x94\x5C\x8E\xA6.dll", "\x94\x5C\x8E\xA6.dll"},
      {932, "a\x95\x5C\\b/c:\x95\x5C", "\x95\x5C"},
      {932, "\x95\x5C\x95", "\x95\x5C\x95"},
      {932, "dir\\\x95", "\x95"},
      {936, "C:\\\xD5\x5C.dll", "\xD5\x5C.dll"},
      {949, "x\\\xB0\x5C.dll", "\xB0\x5C.dll"},
      {950, "\xA5\x5C\\\xA5\x5C\xA5\x5C.dll", "\xA5\x5C\xA5\x5C.dll"},
      {950, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_THAT(std::string(LastPathComponent(Page(c.page), c.path)), Eq(c.last)) << c.page << " " << c.path;
  EXPECT_THAT(std::string(LastPathComponent(Page(932), nullptr)), Eq(""));
}

TEST(PathComponents, ALeadByteWithoutATrailByteIsBroken) {
  EXPECT_FALSE(HasBrokenCharacter(Page(932), "\x95\x5C\x8E\xA6.dll"));
  EXPECT_FALSE(HasBrokenCharacter(Page(0), "\x95/"));
  EXPECT_TRUE(HasBrokenCharacter(Page(932), "a\x95"));
  EXPECT_TRUE(HasBrokenCharacter(Page(932), "\x95/b.dll"));
  EXPECT_TRUE(HasBrokenCharacter(Page(936), "\xD5:b.dll"));
}

TEST(PathComponents, AFileLiesDirectlyInAFolderOnlyWithoutSeparatorsInItsName) {
  const char* temp932 = "C:\\Users\\\x95\x5C\\Temp\\";
  const struct {
    unsigned page;
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {0, "C:\\Temp\\a.dll", "C:\\Temp\\", true},
      {0, "c:\\temp\\a.dll", "C:\\Temp", true},
      {0, "C:\\Temp\\sub\\a.dll", "C:\\Temp\\", false},
      {0, "C:\\Temp\\sub/a.dll", "C:\\Temp\\", false},
      {0, "C:\\Temp\\", "C:\\Temp\\", false},
      {0, "C:\\Tempo\\a.dll", "C:\\Temp\\", false},
      {0, "C:\\Temp", "C:\\Temp\\", false},
      {0, "C:\\Temp\\\x95\x5C\x8E\xA6.dll", "C:\\Temp\\", false},
      {932, "C:\\Temp\\\x95\x5C\x8E\xA6.dll", "C:\\Temp\\", true},
      {932, "C:\\Temp\\\x95\x5C\\x.dll", "C:\\Temp\\", false},
      {936, "C:\\Temp\\\xD5\x5C.dll", "C:\\Temp\\", true},
      {950, "C:\\Temp\\\xA5\x5C\xA5\x5C.dll", "C:\\Temp\\", true},
      // A folder that ends in a character with the trail byte 0x5C keeps that character.
      {932, "C:\\Users\\\x95\x5C\\Temp\\a.dll", temp932, true},
      {932, "C:\\Users\\\x95\x5C\\a.dll", "C:\\Users\\\x95\x5C", true},
      {932, "C:\\Users\\\x95\\a.dll", "C:\\Users\\\x95\x5C", false},
      // Trail bytes that are letters match as they stand ("\x83\x41" and "\x83\x61" differ).
      {932, "C:\\\x83\x61\\a.dll", "C:\\\x83\x41\\", false},
      {932, "C:\\\x83\x41\\a.dll", "c:\\\x83\x41\\", true},
  };
  for (const auto& c : cases)
    EXPECT_THAT(LiesDirectlyInFolder(Page(c.page), c.path, c.folder), Eq(c.inside))
        << c.page << " " << c.path << " in " << c.folder;
}

}  // namespace
