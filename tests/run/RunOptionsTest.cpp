#include <windows.h>
#include <shellapi.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "run/CommandLine.h"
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
  // The rows sit on the edges of the action name: DLL1000 is accepted and DLL1001 refused, as are
  // a leading zero, lower case and trailing letters.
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
    // Parsing starts after argv[0], so the row without words still passes an argc of 1.
    std::vector<const char*> argv{"zelk-run"};
    argv.insert(argv.end(), c.line.begin(), c.line.end());
    RunOptions options;
    std::string error;
    std::string shown;
    for (const char* word : c.line) shown += std::string(word) + " ";
    bool usable = ParseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    // A wrong verdict ends the whole test, since the fields below would mean nothing; the later
    // checks let the remaining rows run.
    ASSERT_THAT(usable, Eq(c.usable)) << shown << error;
    if (!usable) {
      EXPECT_THAT(error, HasSubstr(c.reason)) << shown;
      continue;
    }
    EXPECT_THAT(options.package, Eq("p.msi")) << shown;
    EXPECT_THAT(options.actionNumber, Eq(c.actionNumber)) << shown;
    EXPECT_THAT(options.deferred, Eq(c.deferred)) << shown;
    // Vectors compare in order, so NAME must come before EMPTY as on the line.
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

namespace {

// The words of a command line as the system splits them (the C runtime of the child splits
// them the same way).
std::vector<std::string> WordsOf(const std::string& line) {
  std::wstring wide(line.begin(), line.end());
  int count = 0;
  wchar_t** words = CommandLineToArgvW(wide.c_str(), &count);
  std::vector<std::string> split;
  for (int i = 0; words && i < count; ++i) {
    std::wstring word(words[i]);
    split.emplace_back(word.begin(), word.end());
  }
  LocalFree(words);
  return split;
}

// The child zelk-run gets its parent's words back exactly: blanks, quotes, backslashes
// before quotes and at the end (a folder given as a property value), empty words.
TEST(ChildCommandLine, GivesEveryWordBackAsItStands) {
  const std::vector<std::string> words = {"C:\\Program Files\\zelk\\zelk-run.exe",
                                          "--child-ledger=1234",
                                          "Z:\\a b\\pkg.msi",
                                          "DLL3",
                                          "NAME=Ann \"Lee\"",
                                          "DIR=C:\\folder\\",
                                          "ODD=a\\\\\"b",
                                          "EMPTY=",
                                          "",
                                          "TAB=\tx",
                                          "BACK=\\\\"};
  EXPECT_THAT(WordsOf(CommandLineOf(words)), Eq(words));
}

TEST(RunOptions, TakesTheChildLedgerHandleOnlyAsDecimalDigits) {
  const std::pair<const char*, std::uintptr_t> cases[] = {
      {"--child-ledger=1234", 1234}, {"--child-ledger=", 0},   {"--child-ledger=0", 0},
      {"--child-ledger=12x", 0},     {"--child-ledger=-1", 0}, {"--child-ledger=99999999999999999999999", 0},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"zelk-run", c.first, "p.msi", "DLL1"};
    RunOptions options;
    std::string error;
    const bool usable = ParseRunOptions(4, argv, options, error);
    EXPECT_THAT(usable, Eq(c.second != 0)) << c.first << ": " << error;
    EXPECT_THAT(options.childLedger, Eq(c.second)) << c.first;
  }
}

}  // namespace
