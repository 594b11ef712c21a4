// One installation of start-up, eleven hundred actions and clean-up by Wine's msiexec: the
// installer loads and frees Zelk.dll for every one of them in one action process, and the
// last action and clean-up still run.
#include <gmock/gmock.h>

#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "PackageRun.h"

namespace {

using testing::IsEmpty;

constexpr int kActions = E2E_MANY_COUNT;
constexpr int kExports = 1001;

TEST(ManyActions, EveryActionOfAnElevenHundredActionInstallationRuns) {
  PackageRun run("e2e_many_actions.msi");
  const DWORD started = GetTickCount();
  const DWORD status = run.Install();
  std::cout << kActions << " actions took " << GetTickCount() - started << " ms" << std::endl;

  const std::string log = run.Log();
  // Zelk's own last line of each action, and the installer's end of each action.
  const std::regex result("^(DLL[0-9]+): result 0\r?$");
  const std::regex ended("Action ended [0-9:]+: (Act[0-9]+|ZelkCleanup)\\. Return value ([0-9]+)\\.");
  int results = 0;
  std::multiset<std::string> exports;
  std::set<std::string> endedWell;
  std::string lastEnded = "(none)";
  std::istringstream lines(log);
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, match, result)) {
      ++results;
      exports.insert(match[1]);
    } else if (std::regex_search(line, match, ended)) {
      lastEnded = match[0];
      if (match[2] == "1") endedWell.insert(match[1]);
    }
  }
  ASSERT_EQ(status, 0u) << "the last of the package's actions to end: " << lastEnded;
  EXPECT_THAT(LoggedFailures(log), IsEmpty());
  EXPECT_EQ(results, kActions);
  EXPECT_EQ(endedWell.size(), static_cast<std::size_t>(kActions + 1));
  EXPECT_EQ(endedWell.count("Act" + std::to_string(kActions - 1)), 1u) << "the last action did not end well";
  EXPECT_EQ(endedWell.count("ZelkCleanup"), 1u) << "clean-up did not end well";
  // The actions past the last export run the first exports a second time.
  const int rerun = kActions - kExports;
  EXPECT_EQ(exports.count("DLL" + std::to_string(rerun - 1)), 2u);
  EXPECT_EQ(exports.count("DLL" + std::to_string(rerun)), 1u);
  EXPECT_EQ(exports.count("DLL" + std::to_string(kExports - 1)), 1u);
}

}  // namespace
