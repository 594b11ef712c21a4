// Whole installations whose actions fail: msiexec's exit code, the failure each action
// reports (as its log line; the message boxes themselves are the box tests' part, since
// these tests run without a display), what the installation still did, and what it left
// in the temporary folder.
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "ExpectedFailures.h"
#include "PackageRun.h"
#include "support/TestFiles.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;
using testing::Truly;
using testing::UnorderedElementsAre;

namespace {

constexpr DWORD kInstallFailure = 1603;

bool IsUniqueCopy(const std::string& name) { return name.rfind("_vn", 0) == 0; }

std::string StagedFileName(const PackageRun& run) { return "DLL_" + run.ProductCode() + ".ini"; }

TEST(FailingInstallation, FunctionReturningZeroFailsAfterItsResultsAreWrittenBack) {
  PackageRun run("e2e_zero_result.msi");
  EXPECT_EQ(run.Install(), kInstallFailure);
  // The probe ran between the ignored failure and the one that ended the installation.
  auto records = run.PropertyRecords();
  ASSERT_THAT(records, SizeIs(1));
  EXPECT_EQ(records[0]["ZERORET"], "0");
  EXPECT_EQ(records[0]["ZEROCELL"], "42");
  ASSERT_THAT(run.Journal(), SizeIs(2));
  EXPECT_EQ(run.Journal()[1].function, "ReturnWord");
  // A zero result is no failure of the module's own: no message.
  EXPECT_THAT(LoggedFailures(run.Log()), IsEmpty());
  // Clean-up never ran, so the staged file stays; the Binary copies do not.
  EXPECT_THAT(run.TempFiles(), UnorderedElementsAre(StagedFileName(run), Truly(IsDebuggerSettingsCopy)));
}

TEST(FailingInstallation, UnknownSourceEndsTheInstallationWithoutCallingAnything) {
  PackageRun run("e2e_box_unknown_source.msi");
  EXPECT_EQ(run.Install(), kInstallFailure);
  EXPECT_THAT(LoggedFailures(run.Log()), ElementsAre(Pair("DLL0", "Unknown source 'Foo'.")));
  EXPECT_THAT(run.Journal(), IsEmpty());
  EXPECT_THAT(run.TempFiles(), UnorderedElementsAre(StagedFileName(run), Truly(IsDebuggerSettingsCopy)));
}

TEST(FailingInstallation, StartupWithAnUnknownFileKeyKeepsOnlyThePackagesOwnEntries) {
  PackageRun run("e2e_startup_bad_key.msi");
  EXPECT_EQ(run.Install(), kInstallFailure);
  EXPECT_THAT(LoggedFailures(run.Log()), ElementsAre(Pair("ZelkStartup", "File key 'NoSuchKey' is invalid."),
                                                     Pair("DLL0", "File key 'NoSuchKey' is invalid.")));
  auto staged = ParseIniText(run.StagedCopy());
  std::vector<std::string> sections;
  for (const auto& section : staged) sections.push_back(section.first);
  EXPECT_THAT(sections, ElementsAre("DLL0")) << run.StagedCopy();
  EXPECT_THAT(run.Journal(), IsEmpty());
}

TEST(FailingInstallation, StartupWithoutDescriptionRowFailsAndLeavesNothing) {
  PackageRun run("e2e_startup_no_ini.msi");
  EXPECT_EQ(run.Install(), kInstallFailure);
  EXPECT_THAT(LoggedFailures(run.Log()),
              ElementsAre(Pair("ZelkStartup", "Failed to extract file 'Dll_.ini' from the binary table.")));
  EXPECT_THAT(run.TempFiles(), IsEmpty());
}

// Every action of these packages fails (the installer is told to go on), then one works.
TEST(FailingActions, EachDescriptionFaultFailsItsActionWithItsMessage) {
  PackageRun run("e2e_description_failures.msi");
  EXPECT_EQ(run.Install(), 0u);
  EXPECT_THAT(LoggedFailures(run.Log()), ElementsAreArray(DescriptionFailures()));
  EXPECT_EQ(run.Properties()["AFTERFAILURES"], "3");
  // Only DLL10 gets as far as the call (its write-back fails), then DLL14.
  auto calls = run.Journal();
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_EQ(calls[0].function + " " + calls[0].received, "RecordWord 1");
  EXPECT_EQ(calls[1].function, "AddNumbers");
  // Every Binary copy went with its action, failed or not.
  EXPECT_THAT(run.TempFiles(), IsEmpty());
}

TEST(FailingActions, FaultingCalleesFailTheirActionsAndTheNextActionStillWorks) {
  PackageRun run("e2e_callee_failures.msi");
  EXPECT_EQ(run.Install(), 0u);
  EXPECT_THAT(LoggedFailures(run.Log()), ElementsAreArray(CalleeFailures()));
  EXPECT_EQ(run.Properties()["AFTERFAULTS"], "7");

  auto calls = run.Journal();
  ASSERT_THAT(calls, SizeIs(8));
  EXPECT_EQ(calls[1].received, "1 0 0") << "TakesThree reads two words it was not given";
  // The module of each failed call (DLL0..DLL6) stays loaded for the rest of the process,
  // so its copy is still in use when clean-up runs: each stays, listed for the next start-up.
  std::vector<std::string> left = run.TempFiles();
  EXPECT_EQ(std::count_if(left.begin(), left.end(), IsUniqueCopy), static_cast<long>(CalleeFailures().size()))
      << testing::PrintToString(left);
  EXPECT_THAT(left, testing::Contains("DLL_LeftBehind.txt"));
}

// A module whose call failed stays loaded, so that the thread it started runs to its end
// and the process lives; its Binary copy, still in use, is deleted by the next start-up.
TEST(FailingActions, ThreadsOfFailedCalleesRunToTheirEndAndTheirCopiesGoAtTheNextStartup) {
  PackageRun run("e2e_callee_threads.msi");
  EXPECT_EQ(run.Install(), 0u);
  const std::string stack =
      " caused a corrupted stack, make sure you have correct number of parameters and the "
      "function uses standard calling convention.";
  // x64 has one convention: there the cdecl callee of DLL1 returns as it should.
  const bool oneConvention = sizeof(void*) == 8;
  std::vector<std::pair<std::string, std::string>> failures = {
      {"DLL0", "The DLL being called encountered a problem. "},
      {"DLL1", "The DLL call 'StartsThreadThenLeavesArguments'" + stack}};
  if (oneConvention) failures.pop_back();
  EXPECT_THAT(LoggedFailures(run.Log()), ElementsAreArray(failures));
  EXPECT_EQ(run.Properties()["AFTERTHREADS"], "1");
  std::vector<std::string> functions;
  for (const auto& call : run.Journal()) functions.push_back(call.function);
  // The threads end while later actions run, in whatever order; both before DLL2's pause ends.
  ASSERT_THAT(functions, SizeIs(5));
  EXPECT_EQ(functions.back(), "Pause");
  EXPECT_THAT(functions, UnorderedElementsAre("StartsThreadThenFaults", "StartsThreadThenLeavesArguments",
                                              "ThreadRanToItsEnd", "ThreadRanToItsEnd", "Pause"));

  std::vector<std::string> left = run.TempFiles();
  left.erase(std::remove_if(left.begin(), left.end(), IsDebuggerSettingsCopy), left.end());
  std::vector<std::string> copies;
  std::copy_if(left.begin(), left.end(), std::back_inserter(copies), IsUniqueCopy);
  // The modules of the failed calls, still loaded when clean-up ran, and their list.
  EXPECT_THAT(copies, SizeIs(failures.size())) << testing::PrintToString(left);
  EXPECT_THAT(left, testing::Contains("DLL_LeftBehind.txt"));
  EXPECT_THAT(run.Log(), testing::HasSubstr("left for clean-up or the next start-up to delete"));

  run.Uninstall();
  EXPECT_EQ(run.Install("SECONDRUN=1"), 0u);
  auto listings = run.TempListings();
  ASSERT_THAT(listings, SizeIs(2));
  for (const std::string& copy : copies)
    EXPECT_THAT(listings[1], testing::Not(testing::Contains(copy))) << "after the second start-up";
  EXPECT_THAT(listings[1], testing::Not(testing::Contains("DLL_LeftBehind.txt")));
  EXPECT_THAT(run.TempFiles(), IsEmpty());
}

// Callees that write over the words above their arguments or overflow the stack twice: each
// fails its own action, and the actions after them in the same process raise and handle
// exceptions of their own as before. A text longer than a property takes is cut, and the
// log says so.
TEST(FailingActions, CalleesThatDamageTheirStackLeaveTheProcessWorking) {
  if (sizeof(void*) == 8) GTEST_SKIP() << "x64: the caller removes the words, and no frame list lies above them";
  PackageRun run("e2e_callee_stack.msi");
  EXPECT_EQ(run.Install(), 0u);
  const std::string stack =
      " caused a corrupted stack, make sure you have correct number of parameters and the "
      "function uses standard calling convention.";
  const std::string problem = "The DLL being called encountered a problem. ";
  EXPECT_THAT(LoggedFailures(run.Log()), ElementsAre(Pair("DLL0", "The DLL call 'WritesEight'" + stack),
                                                     Pair("DLL2", problem), Pair("DLL3", problem)));
  auto properties = run.Properties();
  EXPECT_EQ(properties["HANDLED"], "1");
  EXPECT_EQ(properties["HANDLEDAFTEROVERFLOWS"], "1");
  EXPECT_EQ(properties["LONGTEXT"], std::string(1023, 'r'));
  std::string log = run.Log();
  std::size_t returned = log.find("RepeatedText returned");
  ASSERT_NE(returned, std::string::npos) << log;
  EXPECT_THAT(log.substr(returned, log.find('\n', returned) - returned),
              testing::HasSubstr("longer than 1023 characters and is cut to them"));

  auto calls = run.Journal();
  std::vector<std::string> functions;
  for (const auto& call : calls) functions.push_back(call.function);
  EXPECT_THAT(functions, ElementsAre("WritesEight", "RaisesAndHandles", "OverflowsTheStack", "OverflowsTheStack",
                                     "RaisesAndHandles", "RepeatedText"));
  // One process ran them all: it lived through each failure.
  auto processOf = [](const PackageRun::Call& call) { return call.received.substr(0, call.received.find(" thread")); };
  for (const auto& call : calls)
    EXPECT_EQ(processOf(call), processOf(calls[0])) << call.function << " " << call.received;
}

TEST(HostileDescription, QuotesAndPathsInEntriesStayItemsAndCopiesStayInTheTemporaryFolder) {
  PackageRun run("e2e_hostile.msi");
  EXPECT_EQ(run.Install(), 0u);
  // A quote and a comment marker in a row name: just a row that is not there.
  EXPECT_THAT(LoggedFailures(run.Log()),
              ElementsAre(Pair("DLL0", "Failed to extract file 'E2eModule'--' from the binary table.")));
  EXPECT_EQ(run.Properties()["AFTERHOSTILE"], "8");

  // Module values with "..\", forward slashes and a drive: the copies made ahead are named
  // after the last part only, inside the temporary folder, and are called from there.
  auto calls = run.Journal();
  ASSERT_THAT(calls, SizeIs(4));
  EXPECT_EQ(calls[1].modulePath, run.TempFolder() + "zelk_escaped.dll");
  EXPECT_EQ(calls[2].modulePath, run.TempFolder() + "zelk_forward.dll");
  EXPECT_EQ(calls[3].modulePath, run.TempFolder() + "zelk_drive.dll");
  EXPECT_FALSE(FileExists(run.TempFolder() + "..\\..\\zelk_escaped.dll"));
  EXPECT_FALSE(FileExists("Z:\\tmp\\zelk_forward.dll"));

  // A section name that would match every row if pasted into the query matches none.
  auto staged = ParseIniText(run.StagedCopy());
  EXPECT_EQ(staged["DLL9' OR '1'='1"]["Source"], "Binary, E2eModule");
  auto afterStartup = run.TempListings();
  ASSERT_THAT(afterStartup, SizeIs(1));
  EXPECT_THAT(afterStartup[0], testing::Contains("zelk_escaped.dll"));
  EXPECT_THAT(afterStartup[0], testing::Not(testing::Contains("zelk_injected.dll")));
  EXPECT_THAT(run.TempFiles(), IsEmpty());
}

}  // namespace
