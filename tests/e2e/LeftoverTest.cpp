// Installations one after another leave the temporary folder as they found it: clean-up
// deletes what start-up made, the debugger settings copy included, and start-up deletes the
// settings copy that an installation which failed before its clean-up left.
#include <gmock/gmock.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "PackageRun.h"
#include "support/TestFiles.h"

namespace {

using testing::Truly;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

constexpr DWORD kInstallFailure = 1603;
constexpr int kInstallations = 50;

std::vector<std::string> Without(std::vector<std::string> files, const std::vector<std::string>& planted) {
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const std::string& f) { return std::count(planted.begin(), planted.end(), f) > 0; }),
              files.end());
  return files;
}

TEST(NothingLeftBehind, FiftyInstallationsLeaveTheTemporaryFolderAsItWas) {
  PackageRun run("e2e_leftover.msi");
  // Files of the user's own, one of them named like a settings copy: no staged file names
  // them, so nothing deletes them.
  WriteFileBytes(run.TempFolder() + "notes.txt", "mine");
  WriteFileBytes(run.TempFolder() + "vnABCD.tmp", "mine too");
  const std::vector<std::string> before = run.TempFiles();
  const std::string staged = "DLL_" + run.ProductCode() + ".ini";

  std::string lastFailedCopy;
  const DWORD started = GetTickCount();
  for (int i = 0; i < kInstallations; ++i) {
    // Two that work (each removed again), two that fail before clean-up, and so on: the
    // last two work.
    const bool fails = i % 4 >= 2;
    SCOPED_TRACE("installation " + std::to_string(i + 1) + (fails ? ", failing before clean-up" : ""));
    ASSERT_EQ(run.Install(fails ? "FAILRUN=1" : ""), fails ? kInstallFailure : 0u) << run.Log();
    const std::vector<std::string> left = run.TempFiles();
    if (!fails) {
      EXPECT_THAT(left, UnorderedElementsAreArray(before));
      run.Uninstall();
      continue;
    }
    // Clean-up never ran: the staged file, the module copy for the script that never ran
    // (the next start-up replaces it) and one settings copy stay: that of this run, as
    // start-up deleted the one of the run before.
    std::vector<std::string> mine = Without(left, before);
    EXPECT_THAT(mine, UnorderedElementsAre(staged, "zelk_e2e.dll", Truly(IsDebuggerSettingsCopy)));
    for (const std::string& file : mine)
      if (IsDebuggerSettingsCopy(file)) {
        EXPECT_NE(file, lastFailedCopy);
        lastFailedCopy = file;
      }
  }
  const DWORD elapsed = GetTickCount() - started;
  std::cout << kInstallations << " installations (and " << kInstallations / 2 << " removals) took " << elapsed << " ms"
            << std::endl;

  EXPECT_THAT(run.TempFiles(), UnorderedElementsAreArray(before));
  EXPECT_EQ(ReadFileBytes(run.TempFolder() + "notes.txt"), "mine");
  EXPECT_EQ(ReadFileBytes(run.TempFolder() + "vnABCD.tmp"), "mine too");
}

}  // namespace
