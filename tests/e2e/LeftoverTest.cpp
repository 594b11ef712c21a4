// Installations one after another leave the temporary folder as they found it: clean-up
// deletes what start-up made, the debugger settings copy included, and start-up deletes the
// settings copy, and the installer's copy of the module, that an installation which failed
// before its clean-up left.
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

// The installer's copy of a Binary row under Wine: msi<hex>.tmp.
bool IsInstallersCopy(const std::string& name) {
  return name.size() > 7 && _strnicmp(name.c_str(), "msi", 3) == 0 &&
         _stricmp(name.c_str() + name.size() - 4, ".tmp") == 0;
}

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
    // Two that work (each removed again), two that fail before clean-up, at an action of Zelk
    // and at one of another module, and so on: the last two work.
    const bool fails = i % 4 >= 2;
    const bool failsElsewhere = i % 4 == 3;
    SCOPED_TRACE("installation " + std::to_string(i + 1) + (fails ? ", failing before clean-up" : "") +
                 (failsElsewhere ? " at another module's action" : ""));
    ASSERT_EQ(run.Install(failsElsewhere ? "FAILELSEWHERE=1"
                          : fails        ? "FAILRUN=1"
                                         : ""),
              fails ? kInstallFailure : 0u)
        << run.Log();
    const std::vector<std::string> left = run.TempFiles();
    if (!fails) {
      EXPECT_THAT(left, UnorderedElementsAreArray(before));
      run.Uninstall();
      continue;
    }
    // Clean-up never ran: the staged file, the module copy for the script that never ran
    // (the next start-up replaces it) and one settings copy stay: that of this run, as
    // start-up deleted the one of the run before. Zelk's module stayed loaded from its first
    // action when another action ended the installation: the installer's copy of it stays,
    // listed for the next start-up (a failing action of Zelk's lets the module go).
    std::vector<std::string> mine = Without(left, before);
    if (failsElsewhere)
      EXPECT_THAT(mine, UnorderedElementsAre(staged, "zelk_e2e.dll", Truly(IsDebuggerSettingsCopy),
                                             "DLL_LeftBehind.txt", Truly(IsInstallersCopy)));
    else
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
