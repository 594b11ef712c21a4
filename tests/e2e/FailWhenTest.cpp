// A whole installation whose actions carry FailWhen and FailMessage: the installer evaluates
// each condition after the call and its write-back, and a failing action's message reaches
// the log of the quiet installation as the installer's own error message, a line of its own
// (hidden values masked). Values in units come back from 64-bit fields and POINTER cells, and
// the reference's recipes run as written.
#include <windows.h>

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "InstalledPackage.h"
#include "PackageRun.h"

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

namespace {

class FailWhenPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_fail_when.msi"); }

  static std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream log(run_->Log());
    std::string line;
    while (std::getline(log, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // The lines of one action's story.
  static std::vector<std::string> LinesOf(const std::string& exportName) {
    std::vector<std::string> lines;
    for (const std::string& line : LogLines())
      if (line.compare(0, exportName.size() + 2, exportName + ": ") == 0) lines.push_back(line);
    return lines;
  }
};

// The major version that RtlGetVersion gives this process, in the prefix the installer ran in.
unsigned WindowsMajorVersion() {
  struct {
    ULONG size, major, minor, build, platform;
    WCHAR servicePack[128];
    USHORT servicePackMajor, servicePackMinor, suiteMask;
    UCHAR productType, reserved;
  } version = {};
  version.size = sizeof version;
  using RtlGetVersionFunction = LONG(WINAPI*)(void*);
  auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion"));
  return rtlGetVersion && rtlGetVersion(&version) == 0 ? version.major : 0;
}

TEST_F(FailWhenPackage, ATrueConditionFailsTheActionAfterItsWriteBackAndShowsTheMessage) {
  EXPECT_EQ(exitCode_, 0u);  // every failing action is ignored
  EXPECT_EQ(run_->Properties()["BIGVALUE"], "7");
  const std::vector<std::string> story = LinesOf("DLL0");
  EXPECT_THAT(story, Contains("DLL0: property BIGVALUE = \"7\""));
  EXPECT_THAT(story, Contains("DLL0: result 1603: FailWhen 'BIGVALUE > LIMIT' is true"));
  // The installer's own error message: its [NAME]s formatted by the installer, the hidden one
  // masked before, a line of its own in the log.
  const std::string shown = "7 is more than 5 for Zelk e2e fail_when; the secret ********** stays hidden.";
  EXPECT_THAT(LogLines(), Contains(shown));
  EXPECT_THAT(story, Contains("DLL0: FailMessage: " + shown));
  EXPECT_THAT(LogLines(), Not(Contains("7 is more than 5 for Zelk e2e fail_when; the secret hunter2 stays hidden.")));
  for (const std::string& line : story) EXPECT_THAT(line, Not(HasSubstr("hunter2")));
}

TEST_F(FailWhenPackage, AFalseConditionLetsTheActionSucceedWithoutAMessage) {
  EXPECT_EQ(run_->Properties()["SMALLVALUE"], "3");
  const std::vector<std::string> story = LinesOf("DLL1");
  EXPECT_THAT(story, Contains("DLL1: FailWhen 'SMALLVALUE > LIMIT' is false"));
  EXPECT_THAT(story, Contains("DLL1: result 0"));
  EXPECT_THAT(run_->Log(), Not(HasSubstr("This message is never shown.")));
}

// The function's own result decides first: its failure shows the message, and the condition
// (which would hold) is not asked.
TEST_F(FailWhenPackage, AFailingResultShowsTheMessageWithoutAskingTheCondition) {
  EXPECT_EQ(run_->Properties()["ZEROVALUE"], "0");
  const std::vector<std::string> story = LinesOf("DLL2");
  EXPECT_THAT(story, Contains("DLL2: result 1603: the function returned zero"));
  EXPECT_THAT(LogLines(), Contains("The function answered 0."));
  for (const std::string& line : story) EXPECT_THAT(line, Not(HasSubstr("FailWhen")));
}

// A broken condition, or either key in an action of the installation script, fails as a
// description does (message 2009), without the author's message.
TEST_F(FailWhenPackage, WhatTheActionCannotUseFailsItAsADescriptionFailure) {
  const auto failures = LoggedFailures(run_->Log());
  EXPECT_THAT(failures, Contains(Pair("DLL3", "Unrecogonizable token 'ONE >' in DLL_.ini file.")));
  EXPECT_EQ(run_->Properties()["ONE"], "1");  // the call was made and written back first
  EXPECT_THAT(LinesOf("DLL3"), Contains("DLL3: FailWhen 'ONE >' is no condition the installer can evaluate"));
  EXPECT_THAT(run_->Log(), Not(HasSubstr("Not shown: the condition is broken.")));
  // In the script nothing is called.
  EXPECT_THAT(failures, Contains(Pair("DLL4", "Unrecogonizable token 'FailWhen' in DLL_.ini file.")));
  for (const auto& call : run_->Journal()) EXPECT_NE(call.function, "RecordWord");
}

// The reference's recipes as written: each verdict follows the value its call wrote back, on
// whatever machine runs them; their twins ask for what no machine has.
TEST_F(FailWhenPackage, TheReferencesRecipesJudgeFreeSpaceAndTheWindowsVersion) {
  auto properties = run_->Properties();
  const long long freeMiB = std::stoll(properties["FREEMIB"]);
  EXPECT_GE(freeMiB, 0);
  if (freeMiB < 500) {
    EXPECT_THAT(LinesOf("DLL5"), Contains("DLL5: result 1603: FailWhen 'FREEMIB < 500' is true"));
    EXPECT_THAT(LogLines(), Contains("Setup needs 500 MiB free on C:, and " + properties["FREEMIB"] + " MiB are."));
  } else {
    EXPECT_THAT(LinesOf("DLL5"), Contains("DLL5: result 0"));
  }
  const unsigned major = WindowsMajorVersion();
  ASSERT_NE(major, 0u);
  EXPECT_EQ(properties["OSMAJOR"], std::to_string(major));
  if (major < 10) {
    EXPECT_THAT(LinesOf("DLL6"), Contains("DLL6: result 1603: FailWhen 'OSMAJOR < 10' is true"));
    EXPECT_THAT(LogLines(), Contains("This product needs Windows 10 or later."));
  } else {
    EXPECT_THAT(LinesOf("DLL6"), Contains("DLL6: result 0"));
  }
  EXPECT_THAT(LinesOf("DLL7"), Contains("DLL7: result 1603: FailWhen 'NOFREEMIB < 2000000000' is true"));
  EXPECT_THAT(LogLines(),
              Contains("Setup needs 2000000000 MiB free on C:, and " + properties["NOFREEMIB"] + " MiB are."));
  EXPECT_THAT(LinesOf("DLL8"), Contains("DLL8: result 1603: FailWhen 'OSMAJOR < 99' is true"));
  EXPECT_THAT(LogLines(), Contains("This product needs Windows 99 or later."));
}

TEST_F(FailWhenPackage, CellsAndFieldsComeBackInTheirUnitsRoundedDown) {
  auto properties = run_->Properties();
  EXPECT_EQ(properties["KIBCELL"], "4");
  std::vector<std::string> cells;
  for (const auto& call : run_->Journal())
    if (call.function == "AddToCell") cells.push_back(call.received);
  EXPECT_THAT(cells, testing::ElementsAre("3072 2047"));  // 3 KiB went in as bytes
  EXPECT_EQ(properties["STOREDMIB"], "8197");
  EXPECT_EQ(properties["NEGATEDKIB"], "-8393729");
  EXPECT_THAT(LinesOf("DLL10"), Contains("DLL10: Arg0: [StoredMiB] Field0 at 0: u64:MiB = 8197 to [STOREDMIB]"));
}

}  // namespace
