// The installer's verbose log (msiexec /l*v) of a whole installation: the story each export
// tells, and no value of a hidden property anywhere in it.
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "PackageRun.h"
#include "base/ZelkVersion.h"

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

namespace {

std::vector<std::string> ZelkLines(const std::string& log, const std::string& exportName) {
  std::vector<std::string> lines;
  std::istringstream text(log);
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(exportName + ": ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(InstallerLog, EveryExportTellsWhatItDidAndHiddenValuesStayOut) {
  PackageRun run("e2e_log_story.msi");
  ASSERT_EQ(run.Install(), 0u);
  const std::string log = run.Log();
  const std::string staged = run.TempFolder() + "DLL_" + run.ProductCode() + ".ini";

  auto startup = ZelkLines(log, "ZelkStartup");
  // Which build ran, first and once: start-up runs once per installation.
  const std::string build =
      std::string("ZelkStartup: Zelk ") + ZELK_VERSION_TEXT + (sizeof(void*) == 8 ? " (x64)" : " (x86)");
  ASSERT_FALSE(startup.empty());
  EXPECT_THAT(startup.front(), testing::Eq(build));
  EXPECT_THAT(std::count(startup.begin(), startup.end(), build), testing::Eq(1));
  EXPECT_THAT(startup, Contains("ZelkStartup: staged description file " + staged));
  EXPECT_THAT(startup, Contains(StartsWith("ZelkStartup: debugger settings copy ")));
  EXPECT_THAT(startup, Contains("ZelkStartup: result 0"));

  auto success = ZelkLines(log, "DLL0");
  EXPECT_THAT(success, Contains("DLL0: section DLL0 of start-up's description in the session"));
  EXPECT_THAT(success,
              Contains(AllOf(StartsWith("DLL0: module copy "), HasSubstr(" is the one that this action made"))));
  EXPECT_THAT(success, Contains(AllOf(StartsWith("DLL0: source Binary: module "), HasSubstr("_vn"))));
  EXPECT_THAT(success, Contains("DLL0: function UpperCase"));
  EXPECT_THAT(success, Contains("DLL0: Arg0: in STRING ********** from [PIN]"));
  EXPECT_THAT(success, Contains("DLL0: Arg1: out STRING ********** from [PIN]"));
  EXPECT_THAT(success, Contains("DLL0: UpperCase returned 1 (0x00000001)"));
  EXPECT_THAT(success, Contains("DLL0: property PIN = **********"));
  EXPECT_THAT(success, Contains("DLL0: result 0"));

  // Brackets in a value print as written: [PIN] is no property reference in a log line.
  EXPECT_THAT(ZelkLines(log, "DLL1"),
              Contains("DLL1: failed: Unknown source 'Nowhere [PIN]'. (silent: no message box)"));
  EXPECT_THAT(ZelkLines(log, "DLL1"), Contains("DLL1: result 1603"));
  EXPECT_THAT(ZelkLines(log, "DLL2"), Contains("DLL2: failed: Unknown source 'Elsewhere'."));

  // The result of a call bound for a hidden property is masked where the call is told of too.
  auto hiddenReturn = ZelkLines(log, "DLL3");
  EXPECT_THAT(hiddenReturn, Contains("DLL3: AddNumbers returned **********"));
  EXPECT_THAT(hiddenReturn, Contains("DLL3: property CODE = **********"));
  EXPECT_THAT(hiddenReturn, Contains("DLL3: result 0"));
  EXPECT_THAT(hiddenReturn, testing::Each(AllOf(Not(HasSubstr("1234567")), Not(HasSubstr("0012D687")))));

  // A hidden number that the callee read as an address (4711, 0x1267): the fault line masks
  // the address touched and where it happened, as it masks the word.
  auto faulted = ZelkLines(log, "DLL4");
  EXPECT_THAT(faulted, Contains(AllOf(StartsWith("DLL4: fault: access violation reading address ********** "),
                                      HasSubstr("at **********; argument words: **********, "))));
  EXPECT_THAT(faulted, Contains("DLL4: result 1603"));
  for (const std::string& line : faulted)
    if (line.find("fault:") != std::string::npos) {
      EXPECT_THAT(line, AllOf(Not(HasSubstr("1267")), Not(HasSubstr("4711"))));
    }

  auto cleanup = ZelkLines(log, "ZelkCleanup");
  EXPECT_THAT(cleanup, Contains("ZelkCleanup: deleted " + staged));

  // Wine's installer lists every property at the end of its log, hidden ones included (the
  // Windows installer masks them there); apart from that list the values appear nowhere.
  std::vector<std::string> secretLines;
  std::istringstream text(log);
  for (std::string line; std::getline(text, line);)
    if (line.find("s3cr3t-pin") != std::string::npos || line.find("S3CR3T-PIN") != std::string::npos)
      secretLines.push_back(line);
  EXPECT_THAT(secretLines, testing::Each(StartsWith("Property(S): PIN = ")));
  EXPECT_THAT(ZelkLines(log, "DLL0"), testing::Each(Not(HasSubstr("3CR3T"))));
}

}  // namespace
