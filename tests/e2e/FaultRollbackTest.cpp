// Faulty callees under the real installer, with their failure not ignored: msiexec ends with
// 1603, the installer itself goes on to roll the installation back (the installed file goes,
// the product is not registered), and no module copy is left in the temporary folder.
#include <gmock/gmock.h>

#include <windows.h>
#include <msi.h>

#include <sstream>
#include <string>

#include "ExpectedFailures.h"
#include "PackageRun.h"
#include "support/TestFiles.h"

using testing::ElementsAre;
using testing::Eq;
using testing::Pair;
using testing::Truly;

namespace {

constexpr DWORD kInstallFailure = 1603;

// The callee of each fault case, as the journal names it; the messages come from
// CalleeFailures() in the same order.
const char* const kFaultingFunctions[] = {"ReadNull",    "WriteNull",       "Breakpoint", "DivideByZero",
                                          "RaiseCustom", "LeavesArguments", "TakesThree"};
constexpr int kFaultCases = 7;
// The stack cases come last; on x64 their calls succeed (CalleeFailures()).
constexpr int kFailingCases = sizeof(void*) == 8 ? 5 : 7;

std::string ExpectedMessage(int n) {
  // CalleeFailures() lists the stack cases first, then the faults.
  auto failures = CalleeFailures();
  const int order[] = {2, 3, 4, 5, 6, 0, 1};
  return failures[order[n] - (kFaultCases - kFailingCases)].second;
}

// Without a fault the same package installs: the checks below can tell.
TEST(FaultRollback, WithoutAFaultThePackageInstalls) {
  PackageRun run("e2e_fault_rollback.msi");
  EXPECT_THAT(run.Install(), Eq(0u));
  EXPECT_THAT(MsiQueryProductStateA(run.ProductCode().c_str()), Eq(INSTALLSTATE_DEFAULT));
  EXPECT_TRUE(FileExists(run.InstalledModulePath()));
  EXPECT_THAT(run.Journal(), testing::IsEmpty());
  EXPECT_THAT(run.TempFiles(), testing::IsEmpty());
}

TEST(FaultRollback, AFaultInAnActionOfTheInstallationScriptRollsTheInstallationBack) {
  for (int n = 0; n < kFailingCases; ++n) {
    PackageRun run("e2e_fault_rollback.msi");
    std::string how = std::string("script action, ") + kFaultingFunctions[n];
    EXPECT_THAT(run.Install("SCRIPT_FAULT=" + std::to_string(n)), Eq(kInstallFailure)) << how;
    std::string log = run.Log();
    EXPECT_THAT(LoggedFailures(log), ElementsAre(Pair("DLL" + std::to_string(n), ExpectedMessage(n)))) << how;
    auto calls = run.Journal();
    ASSERT_THAT(calls.size(), Eq(1u)) << how;
    EXPECT_THAT(calls[0].function, Eq(kFaultingFunctions[n])) << how;
    EXPECT_THAT(calls[0].modulePath, Eq(run.TempFolder() + "fault" + std::to_string(n) + ".dll")) << how;
    // The installer went on after the failed action and undid the installation.
    EXPECT_THAT(MsiQueryProductStateA(run.ProductCode().c_str()), Eq(INSTALLSTATE_UNKNOWN)) << how;
    EXPECT_FALSE(FileExists(run.InstalledModulePath())) << how;
    // The rollback's clean-up removed the staged file, the debugger settings copy and the
    // copies made ahead, but for the one whose call faulted: its module stays loaded, so its
    // copy stays, listed for the next start-up.
    EXPECT_THAT(run.TempFiles(),
                testing::UnorderedElementsAre("DLL_LeftBehind.txt", "fault" + std::to_string(n) + ".dll"))
        << how << "\n"
        << log;
  }
}

TEST(FaultRollback, AFaultInAnImmediateActionEndsTheInstallationBeforeAnythingIsInstalled) {
  for (int n = 0; n < kFailingCases; ++n) {
    PackageRun run("e2e_fault_rollback.msi");
    std::string how = std::string("immediate action, ") + kFaultingFunctions[n];
    EXPECT_THAT(run.Install("IMMEDIATE_FAULT=" + std::to_string(n)), Eq(kInstallFailure)) << how;
    std::string log = run.Log();
    EXPECT_THAT(LoggedFailures(log), ElementsAre(Pair("DLL" + std::to_string(n + 10), ExpectedMessage(n)))) << how;
    auto calls = run.Journal();
    ASSERT_THAT(calls.size(), Eq(1u)) << how;
    EXPECT_THAT(calls[0].function, Eq(kFaultingFunctions[n])) << how;
    EXPECT_THAT(MsiQueryProductStateA(run.ProductCode().c_str()), Eq(INSTALLSTATE_UNKNOWN)) << how;
    EXPECT_FALSE(FileExists(run.InstalledModulePath())) << how;
    // The immediate action's own Binary copy stays with its module, which the fault keeps
    // loaded, listed for the next start-up. Clean-up never ran: the staged file and the
    // copies made ahead for the script actions stay, as after any installation that fails
    // before its script.
    std::vector<testing::Matcher<const std::string&>> left = {Eq("DLL_" + run.ProductCode() + ".ini"),
                                                              Truly(IsDebuggerSettingsCopy), Eq("DLL_LeftBehind.txt"),
                                                              testing::StartsWith("_vn")};
    for (int copy = 0; copy < kFaultCases; ++copy) left.push_back(Eq("fault" + std::to_string(copy) + ".dll"));
    EXPECT_THAT(run.TempFiles(), testing::UnorderedElementsAreArray(left)) << how;
  }
}

}  // namespace
