// The platform of a package's summary, and the width of the Zelk build that runs its actions
// (zelk-run refuses a package of another width, zelk-check reads its modules at the width).
#include <string>

#include <gtest/gtest.h>

#include "installer/PackagePlatform.h"

namespace {

TEST(PackagePlatform, TheTemplatesPlatformTellsTheWidthThatRunsThePackage) {
  const struct {
    const char* templateText;
    const char* platform;
    bool is64;
    const char* width;  // null: no build of Zelk runs it
  } cases[] = {
      {"Intel;1033", "Intel", false, "x86"},
      {";1033", "", false, "x86"},
      {"", "", false, "x86"},
      {"x64;1033", "x64", true, "x64"},
      {"x64", "x64", true, "x64"},
      {"Arm64;1033", "Arm64", true, nullptr},
      {"Intel64;1033", "Intel64", true, nullptr},
      {"x86;1033", "x86", false, nullptr},
      {"X64;1033", "X64", false, nullptr},  // the installer compares platforms exactly
  };
  for (const auto& c : cases) {
    const std::string platform = PlatformOfTemplate(c.templateText);
    EXPECT_EQ(platform, c.platform) << c.templateText;
    EXPECT_EQ(Is64BitPlatform(platform), c.is64) << c.templateText;
    const char* width = ZelkWidthOfPlatform(platform);
    EXPECT_EQ(width ? std::string(width) : std::string("none"), c.width ? c.width : "none") << c.templateText;
  }
}

}  // namespace
