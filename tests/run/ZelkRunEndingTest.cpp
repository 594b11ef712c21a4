// zelk-run on calls that never come back: the called function ends the process (ExitProcess,
// TerminateProcess) or overflows its stack, which Wine's x64 build answers by ending the
// process before any handler runs. msiexec fails such an action (1603); zelk-run must answer
// the same, say why, and leave nothing in the temporary folder, at either width.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ToolRun.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

const std::string kEnding = "\"" + FixturePath("run_ending.msi") + "\"";

struct EndingCase {
  const char* arguments;
  const char* action;
  const char* function;
  // The line that says why the action failed (one of them): the process ended before the
  // action came back, or the call's fault guard caught the fault.
  std::vector<std::string> why;
};

bool HasLineStartingWithOneOf(const ToolRun& run, const std::vector<std::string>& starts) {
  for (const std::string& line : run.output)
    for (const std::string& start : starts)
      if (line.compare(0, start.size(), start) == 0) return true;
  return false;
}

TEST(ZelkRunEnding, AnActionWhoseProcessEndsFailsAndLeavesNothingBehind) {
  const std::string ended = "did not come back: the process that ran it ended with exit code ";
  // At 32 bits the fault guard catches the overflow. Wine 8's x64 build ends the process
  // (with exit code 0) before any handler runs; a Wine that lets the guard catch it gives
  // the fault's line.
  std::vector<std::string> overflow{"DLL0: fault: stack overflow (code 0xC00000FD)"};
#if defined(_WIN64)
  overflow.push_back("zelk-run: DLL0 " + ended);
#endif
  const EndingCase cases[] = {
      {"DLL0", "DLL0", "OverflowsTheStack", overflow},
      // An exit status of 0 from the process says nothing of the action.
      {"DLL1", "DLL1", "ExitsProcess", {"zelk-run: DLL1 " + ended + "0 (0x00000000)"}},
      {"DLL2", "DLL2", "TerminatesProcess", {"zelk-run: DLL2 " + ended + "7 (0x00000007)"}},
      // In the script: start-up's copy made ahead of the action, and the staged file, go too.
      {"DLL4 --deferred", "DLL4", "ExitsProcess", {"zelk-run: DLL4 " + ended + "0 (0x00000000)"}},
  };
  for (const EndingCase& c : cases) {
    ToolRun run = RunZelkRun(kEnding + " " + c.arguments);
    EXPECT_EQ(run.exitCode, 1603u) << c.arguments << "\n" << run.errors;
    // The story up to the call is out, and no result of the action.
    EXPECT_THAT(run.output, Contains(std::string(c.action) + ": function " + c.function)) << c.arguments;
    EXPECT_TRUE(HasLineStartingWithOneOf(run, c.why)) << c.arguments << ": " << testing::PrintToString(run.output);
    EXPECT_THAT(run.output, Not(Contains(std::string(c.action) + ": result 0"))) << c.arguments;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.arguments;
    EXPECT_THAT(run.errors, Not(HasSubstr("could not remove"))) << c.arguments;
  }
}

// The same package's working action, through the same child process: its answer and the
// property it writes come back as they are.
TEST(ZelkRunEnding, AnActionThatComesBackAnswersItsOwnResult) {
  ToolRun run = RunZelkRun(kEnding + " DLL3");
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_THAT(run.output, Contains("DLL3: result 0"));
  ASSERT_FALSE(run.output.empty());
  EXPECT_EQ(run.output.back(), "RESULT=5");
  EXPECT_THAT(run.output, Not(Contains(HasSubstr("did not come back"))));
  EXPECT_THAT(run.leftInTemp, IsEmpty());
  EXPECT_THAT(run.errors, IsEmpty());
}

}  // namespace
