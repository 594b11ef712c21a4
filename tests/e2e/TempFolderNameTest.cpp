// Temporary folders as users have them: a profile folder of a user name in two words, letters
// beyond ASCII. Start-up's copies live there, and every kind of action must load the copy
// meant for it, whatever the folder's name; clean-up and the rollback remove them.
#include <gmock/gmock.h>

#include <windows.h>
#include <msi.h>

#include <string>
#include <vector>

#include "PackageRun.h"

using testing::ElementsAre;
using testing::Eq;
using testing::IsEmpty;

namespace {

// In the ANSI code page 1252 of the test prefix: "Temp dir ä ö ü é", and the same letters
// without a blank.
const char* const kFolderNames[] = {"My Temp", "Temp dir \xE4 \xF6 \xFC \xE9", "Temp\xE4\xF6\xFC\xE9"};

std::vector<std::string> Calls(const PackageRun& run) {
  std::vector<std::string> calls;
  for (const auto& call : run.Journal()) calls.push_back(call.received + " " + call.modulePath);
  return calls;
}

TEST(TemporaryFolderName, EveryKindOfActionLoadsItsCopyAndNothingStaysBehind) {
  for (const char* name : kFolderNames) {
    PackageRun run("e2e_temp_names.msi", name);
    ASSERT_THAT(GetFileAttributesA(run.TempFolder().c_str()), testing::Ne(INVALID_FILE_ATTRIBUTES)) << name;
    EXPECT_THAT(run.Install(), Eq(0u)) << name << "\n" << run.Log();
    std::vector<std::string> calls = Calls(run);
    ASSERT_THAT(calls.size(), Eq(2u)) << name << "\n" << run.Log();
    // The immediate action's copy has a name of its own, in the same folder.
    EXPECT_THAT(calls[0].substr(0, 3 + run.TempFolder().size()), Eq("10 " + run.TempFolder())) << name;
    EXPECT_THAT(calls[1], Eq("11 " + run.TempFolder() + "names1.dll")) << name;
    EXPECT_THAT(run.TempFiles(), IsEmpty()) << name;
  }
}

TEST(TemporaryFolderName, TheRollbackLoadsItsCopyAndRemovesWhatStartUpMade) {
  for (const char* name : kFolderNames) {
    PackageRun run("e2e_temp_names.msi", name);
    EXPECT_THAT(run.Install("FAIL_SCRIPT=1"), Eq(1603u)) << name;
    std::vector<std::string> calls = Calls(run);
    ASSERT_THAT(calls.size(), Eq(4u)) << name << "\n" << run.Log();
    EXPECT_THAT(std::vector<std::string>(calls.begin() + 1, calls.end()),
                ElementsAre("11 " + run.TempFolder() + "names1.dll", "0 " + run.TempFolder() + "names3.dll",
                            "12 " + run.TempFolder() + "names2.dll"))
        << name;
    EXPECT_THAT(MsiQueryProductStateA(run.ProductCode().c_str()), Eq(INSTALLSTATE_UNKNOWN)) << name;
    EXPECT_THAT(run.TempFiles(), IsEmpty()) << name << "\n" << run.Log();
  }
}

}  // namespace
