#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "run/RunOptions.h"

namespace {

using testing::Eq;
using testing::HasSubstr;

struct ParseCase {
  std::vector<const char*> line;  // after the program name
  bool usable;
  int actionNumber;
  bool deferred;
  std::vector<std::pair<std::string, std::string>> properties;
  const char* reason;  // part of the error when not usable
};

TEST(RunOptions, ReadsPackageActionSwitchAndProperties) {
  const ParseCase cases[] = {
      {{"p.msi", "DLL0"}, true, 0, false, {}, ""},
      {{"p.msi", "DLL1000"}, true, 1000, false, {}, ""},
      {{"p.msi", "DLL3", "--deferred"}, true, 3, true, {}, ""},
      {{"--deferred", "p.msi", "DLL3", "A=1"}, true, 3, true, {{"A", "1"}}, ""},
      // The value is everything after the first '=', blanks and further '=' included.
      {{"p.msi", "DLL7", "NAME=a b=c", "EMPTY="}, true, 7, false, {{"NAME", "a b=c"}, {"EMPTY", ""}}, ""},
      {{"p.msi"}, false, -1, false, {}, "a package and an action"},
      {{}, false, -1, false, {}, "a package and an action"},
      {{"p.msi", "DLL1001"}, false, -1, false, {}, "DLL1001"},
      {{"p.msi", "DLL01"}, false, -1, false, {}, "DLL01"},
      {{"p.msi", "dll1"}, false, -1, false, {}, "dll1"},
      {{"p.msi", "DLL"}, false, -1, false, {}, "DLL"},
      {{"p.msi", "DLL1x"}, false, -1, false, {}, "DLL1x"},
      {{"p.msi", "ZelkStartup"}, false, -1, false, {}, "ZelkStartup"},
      {{"p.msi", "DLL1", "NOVALUE"}, false, -1, false, {}, "NOVALUE"},
      {{"p.msi", "DLL1", "=1"}, false, -1, false, {}, "=1"},
      {{"p.msi", "DLL1", "--defered"}, false, -1, false, {}, "--defered"},
  };
  for (const ParseCase& c : cases) {
    std::vector<const char*> argv{"zelk-run"};
    argv.insert(argv.end(), c.line.begin(), c.line.end());
    RunOptions options;
    std::string error;
    std::string shown;
    for (const char* word : c.line) shown += std::string(word) + " ";
    bool usable = ParseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    ASSERT_THAT(usable, Eq(c.usable)) << shown << error;
    if (!usable) {
      EXPECT_THAT(error, HasSubstr(c.reason)) << shown;
      continue;
    }
    EXPECT_THAT(options.package, Eq("p.msi")) << shown;
    EXPECT_THAT(options.actionNumber, Eq(c.actionNumber)) << shown;
    EXPECT_THAT(options.deferred, Eq(c.deferred)) << shown;
    EXPECT_THAT(options.properties, Eq(c.properties)) << shown;
  }
}

// --version asks for the version only: whatever else the line holds, even words that would
// make it unusable, is not read.
TEST(RunOptions, VersionStandsForTheWholeLine) {
  const std::vector<std::vector<const char*>> lines = {
      {"--version"},
      {"p.msi", "DLL0", "--version"},
      {"--version", "p.msi", "DLL1001", "--now"},
      {"p.msi", "DLL1", "--now", "NOVALUE", "--version"},
  };
  for (const auto& line : lines) {
    std::vector<const char*> argv{"zelk-run"};
    argv.insert(argv.end(), line.begin(), line.end());
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    EXPECT_TRUE(options.version);
  }
  RunOptions plain;
  std::string error;
  const char* argv[] = {"zelk-run", "p.msi", "DLL0"};
  ASSERT_TRUE(ParseRunOptions(3, argv, plain, error));
  EXPECT_FALSE(plain.version);
}

}  // namespace
