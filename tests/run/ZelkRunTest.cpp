// zelk-run.exe as an author runs it: one action of a real package, its log lines, the
// properties it writes back, its result as exit status, and nothing left behind.
#include <gmock/gmock.h>

#include <cstdio>
#include <string>

#include "ToolRun.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const std::string kExample = "\"" + FixturePath("example\\example.msi") + "\"";
const std::string kFailing = "\"" + FixturePath("run_failing.msi") + "\"";

// The lines that zelk-run printed after the log: NAME=VALUE of the written properties.
std::vector<std::string> PropertyLines(const ToolRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.output)
    if (line.find(": ") == std::string::npos && line.find('=') != std::string::npos) lines.push_back(line);
  return lines;
}

struct ExampleCase {
  const char* arguments;
  DWORD exitCode;
  std::vector<std::string> logLines;  // each must appear, in any order
  std::vector<std::string> properties;
};

TEST(ZelkRun, RunsEachActionOfTheExamplePackageAndLeavesNothingBehind) {
  const ExampleCase cases[] = {
      {"DLL0 FIRST=40", 0,
       {"DLL0: Arg0: in NUMBER 40 (0x00000028) from [FIRST]", "DLL0: AddNumbers returned 42 (0x0000002A)",
        "DLL0: result 0"},
       {"SUM=42"}},
      {"DLL1 USERNAME=Ann", 0, {"DLL1: function MakeGreeting", "DLL1: result 0"}, {"GREETING=Hello, Ann!"}},
      {"DLL2", 0, {"DLL2: Arg0: inout POINTER cell 21 (0x00000015) from [COUNTER]"}, {"COUNTER=42"}},
      // In the script: start-up copied the module ahead, nothing is written back.
      {"DLL3 --deferred", 0,
       {"zelk-run: DLL3 runs as from the installation script, as action AddInScript",
        "DLL3: AddNumbers returned 42 (0x0000002A)", "DLL3: result 0"},
       {}},
      // A script run has no package database: a Binary row cannot be copied.
      {"DLL0 --deferred", 1603,
       {"DLL0: failed: Failed to extract file 'GreeterModule' from the binary table.", "DLL0: result 1603"},
       {"SUM="}},
      // The function's own result: zero fails the action.
      {"DLL0 FIRST=-2", 1603, {"DLL0: result 1603: the function returned zero"}, {"SUM=0"}},
      {"DLL9", 1603, {"DLL9: failed: Unknown source ''.", "DLL9: result 1603"}, {}},
  };
  for (const ExampleCase& c : cases) {
    ToolRun run = RunZelkRun(kExample + " " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.errors;
    for (const std::string& line : c.logLines) EXPECT_THAT(run.output, Contains(line)) << c.arguments;
    EXPECT_THAT(run.output, Contains("ZelkStartup: result 0")) << c.arguments;
    EXPECT_THAT(run.output, Contains(StartsWith("ZelkCleanup: deleted "))) << c.arguments;
    EXPECT_THAT(PropertyLines(run), testing::ElementsAreArray(c.properties)) << c.arguments;
    // The debugger settings copy and every module copy included.
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.arguments;
    EXPECT_THAT(run.errors, IsEmpty()) << c.arguments;
  }
}

TEST(ZelkRun, APropertyOnTheCommandLineComesBeforeCosting) {
  // The property line of the end is what the action wrote, not what the package held.
  ToolRun run = RunZelkRun(kExample + " DLL0 FIRST=1000");
  EXPECT_THAT(PropertyLines(run), ElementsAre("SUM=1002"));
}

TEST(ZelkRun, AWideTextWrittenBackIsShownAsUtf8) {
  // The package's WIDEIN is German, Greek and Japanese; the function brackets it.
  const std::string wide = "Gr\xC3\xBC\xC3\x9F" "e \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC";
  ToolRun run = RunZelkRun("\"" + FixturePath("e2e_call_keys.msi") + "\" DLL0");
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_THAT(PropertyLines(run), ElementsAre("WIDELEN=14", "WIDEOUT=<" + wide + ">"));
  EXPECT_THAT(run.leftInTemp, IsEmpty());
}

TEST(ZelkRun, AFaultingCallFailsTheActionAndLeavesNoModuleCopy) {
  ToolRun run = RunZelkRun(kFailing + " DLL2");
  EXPECT_EQ(run.exitCode, 1603u) << run.errors;
  EXPECT_THAT(run.output, Contains("DLL2: failed: The DLL being called encountered a problem. "));
  EXPECT_THAT(run.output, Contains("DLL2: result 1603"));
  EXPECT_THAT(run.leftInTemp, IsEmpty());

  // The same package's working action, for contrast, in a process of its own.
  ToolRun works = RunZelkRun(kFailing + " DLL8 DIVIDEND=60");
  EXPECT_EQ(works.exitCode, 0u) << works.errors;
  EXPECT_THAT(PropertyLines(works), ElementsAre("QUOTIENT=10"));
  EXPECT_THAT(works.leftInTemp, IsEmpty());
}

struct FailureCase {
  const char* action;
  std::vector<std::string> parts;  // one log line holds them all, in this order
  std::string message;             // the failure's message, as it stands without the log's help
};

std::string StackMessage(const char* function) {
  return std::string("failed: The DLL call '") + function +
         "' caused a corrupted stack, make sure you have correct number of parameters and the function uses "
         "standard calling convention.";
}

// The line of output that holds every part in order; empty when none does.
std::string LineWithPartsInOrder(const ToolRun& run, const std::vector<std::string>& parts) {
  for (const std::string& line : run.output) {
    std::size_t at = 0;
    bool all = true;
    for (const std::string& part : parts) {
      at = line.find(part, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += part.size();
    }
    if (all) return line;
  }
  return std::string();
}

// Each action of run_failing.msi calls a function that fails in a way of its own.
TEST(ZelkRun, TheLogSaysWhyEachSeededCallFailed) {
  const std::string kProblem = "failed: The DLL being called encountered a problem. ";
  const FailureCase cases[] = {
      {"DLL0", {"DLL0: unbalanced stack: CdeclThree removed 0 of 12 bytes: a cdecl function?"},
       StackMessage("CdeclThree")},
      {"DLL1", {"DLL1: unbalanced stack: TakesFour removed 16 of 12: it takes 4 arguments, 3 were described"},
       StackMessage("TakesFour")},
      // A Binary source runs from a temporary copy: the module's own name comes first.
      {"DLL2",
       {"DLL2: fault: access violation reading address 0x00001234 (code 0xC0000005) at zelk_failing.dll+0x",
        " (file _vn", "; argument words: 0x00001234"},
       kProblem},
      {"DLL3",
       {"DLL3: fault: access violation writing address 0x00001238 (code 0xC0000005) at zelk_failing.dll+0x",
        "; argument words: 0x00001238"},
       kProblem},
      {"DLL4",
       {"DLL4: fault: integer divide by zero (code 0xC0000094) at zelk_failing.dll+0x",
        "; argument words: 0x00000007, 0x00000000"},
       kProblem},
      {"DLL5", {"DLL5: fault: stack overflow (code 0xC00000FD) at zelk_failing.dll+0x", "; argument words: 0x00000000"},
       kProblem},
      {"DLL6", {"DLL6: fault: breakpoint (code 0x80000003) at zelk_failing.dll+0x", "; argument words: none"},
       kProblem},
      {"DLL7",
       {"DLL7: no export AddTwo; exports that differ from it only in letter case or decoration: _AddTwo@8, addtwo"},
       "failed: Can not find the entry point of function 'AddTwo', make sure it is exported."},
  };
  for (const FailureCase& c : cases) {
    ToolRun run = RunZelkRun(kFailing + " " + c.action);
    EXPECT_EQ(run.exitCode, 1603u) << c.action << "\n" << run.errors;
    EXPECT_THAT(LineWithPartsInOrder(run, c.parts), Not(IsEmpty())) << c.action << ": " << c.parts[0];
    EXPECT_THAT(run.output, Contains(std::string(c.action) + ": " + c.message)) << c.action;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.action;
  }
}

TEST(ZelkRun, ALineItCannotRunSaysWhyAndAnswersTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "a package and an action are needed"},
      {"x.msi ZelkStartup", "not an action export DLL0 .. DLL1000: ZelkStartup"},
      {"x.msi DLL1 --now", "unknown option --now"},
      {"Z:\\no\\such\\package.msi DLL1", "cannot be opened"},
  };
  for (const auto& c : cases) {
    ToolRun run = RunZelkRun(c.first);
    EXPECT_EQ(run.exitCode, 2u) << c.first;
    EXPECT_THAT(run.errors, HasSubstr(c.second)) << c.first;
    EXPECT_THAT(run.output, IsEmpty()) << c.first;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.first;
  }
}

}  // namespace
