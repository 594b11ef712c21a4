// Whole installations whose modules come from each kind of source, in immediate actions and
// in actions that run from the installation script.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "InstalledPackage.h"
#include "PackageRun.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

using testing::ElementsAre;
using testing::Pair;
using testing::SizeIs;
using testing::Truly;
using testing::UnorderedElementsAre;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The component id that the package gives its installed module.
std::string ModuleComponentId(const char* package) {
  MSIHANDLE database = 0, view = 0, record = 0;
  std::string id;
  if (MsiOpenDatabaseA(FixturePath(package).c_str(), MSIDBOPEN_READONLY, &database) == ERROR_SUCCESS &&
      MsiDatabaseOpenViewA(database, "SELECT `ComponentId` FROM `Component` WHERE `Component` = 'E2eModuleComponent'",
                           &view) == ERROR_SUCCESS &&
      MsiViewExecute(view, 0) == ERROR_SUCCESS && MsiViewFetch(view, &record) == ERROR_SUCCESS) {
    char value[64] = "";
    DWORD size = sizeof value;
    MsiRecordGetStringA(record, 1, value, &size);
    id = value;
  }
  for (MSIHANDLE handle : {record, view, database})
    if (handle) MsiCloseHandle(handle);
  return id;
}

class SourcesPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_sources.msi"); }
};

TEST_F(SourcesPackage, EachKindCallsTheModuleFileItNames) {
  EXPECT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  EXPECT_EQ(properties["LOCALSUM"], "2");
  EXPECT_EQ(properties["LOCALVALUESUM"], "3");
  EXPECT_EQ(properties["BINARYSUM"], "4");
  EXPECT_EQ(properties["INSTALLEDSUM"], "5");

  auto calls = run_->Journal();
  ASSERT_THAT(calls, SizeIs(4));
  std::string fixture = Lower(FixturePath("zelk_e2e.dll"));
  EXPECT_EQ(Lower(calls[0].modulePath), fixture) << "Local";
  EXPECT_EQ(Lower(calls[1].modulePath), fixture) << "Local with a value";
  EXPECT_EQ(FolderOf(calls[2].modulePath), run_->TempFolder()) << "Binary: a copy in the temporary folder";
  EXPECT_EQ(Lower(calls[3].modulePath), Lower(run_->InstalledModulePath())) << "Installed";
}

TEST_F(SourcesPackage, StagedFileCarriesWhatStartupAdds) {
  auto staged = ParseIniText(run_->StagedCopy());
  ASSERT_EQ(staged.count("MsiDebugger"), 1u) << run_->StagedCopy();
  EXPECT_EQ(staged["FileComponent"]["E2eModuleFile"], ModuleComponentId("e2e_sources.msi"));
  EXPECT_EQ(staged["ProductCode"]["ProductCode"], run_->ProductCode());
  // No action of this package runs from the script: every Source stays as written.
  EXPECT_EQ(staged["DLL2"]["Source"], "Binary,   E2eModule trailing words");
  EXPECT_EQ(staged["DLL3"]["Source"], "Installed, E2eModuleFile");

  // The debugger settings copy, in the temporary folder under start-up's name, went with
  // clean-up like everything else.
  std::string settings = staged["MsiDebugger"]["VNMsiDbgINI"];
  EXPECT_EQ(FolderOf(settings), run_->TempFolder());
  EXPECT_TRUE(IsDebuggerSettingsCopy(settings.substr(FolderOf(settings).size()))) << settings;
  EXPECT_FALSE(FileExists(settings));
  EXPECT_THAT(run_->TempFiles(), testing::IsEmpty());
}

class DeferredPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_deferred.msi"); }
};

TEST_F(DeferredPackage, ScriptActionsCallTheirModulesAndWriteNothingBack) {
  EXPECT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  EXPECT_EQ(properties["DEFSUM"], "unset");   // Return of a script action
  EXPECT_EQ(properties["DEFOUT"], "unset");   // out STRING of a script action
  EXPECT_EQ(properties["DEFCELL"], "10");     // inout POINTER of a script action
  EXPECT_EQ(properties["SHARED"], "SHARED");  // the immediate action of the same section writes back

  std::string aheadCopy = run_->TempFolder() + "zelk_e2e.dll";
  std::string fixture = Lower(FixturePath("zelk_e2e.dll"));
  auto calls = run_->Journal();
  ASSERT_THAT(calls, SizeIs(6));
  // The immediate action runs first, then the script in sequence order.
  EXPECT_EQ(calls[0].function, "UpperCase");
  EXPECT_EQ(calls[0].modulePath, aheadCopy) << "the immediate action uses start-up's copy too";
  EXPECT_EQ(calls[1].function + " " + calls[1].received, "AddNumbers 2 3");
  EXPECT_EQ(calls[1].modulePath, aheadCopy);
  EXPECT_EQ(calls[2].function, "UpperCase");
  EXPECT_EQ(calls[2].modulePath, aheadCopy);
  EXPECT_EQ(calls[3].function + " " + calls[3].received, "UpperCase \"abc\" \"\"");
  EXPECT_EQ(Lower(calls[3].modulePath), fixture);
  EXPECT_EQ(calls[4].function, "AddToCell");
  EXPECT_EQ(Lower(calls[4].modulePath), fixture);
  EXPECT_EQ(calls[5].function + " " + calls[5].received, "RecordWord 7");
  EXPECT_EQ(Lower(calls[5].modulePath), Lower(run_->InstalledModulePath())) << "Installed, from the script";
}

TEST_F(DeferredPackage, StartupCopiesScriptModulesAheadAndCleanupRemovesThem) {
  auto staged = ParseIniText(run_->StagedCopy());
  std::string rewritten = "BinaryDefered," + run_->TempFolder() + "zelk_e2e.dll";
  EXPECT_EQ(staged["DLL0"]["Source"], rewritten);
  EXPECT_EQ(staged["DLL1"]["Source"], rewritten);
  EXPECT_EQ(staged["DLL2"]["Source"], "Installed, E2eModuleFile");
  EXPECT_EQ(staged["DLL4"]["Source"], "Local");
  EXPECT_EQ(staged["FileComponent"]["E2eModuleFile"], ModuleComponentId("e2e_deferred.msi"));

  // The calls came from the copy (see above); after clean-up nothing stays.
  EXPECT_THAT(run_->TempFiles(), testing::IsEmpty());
}

// An "Installed" module's path comes from the installer's target folder of the file's
// directory: before the installer has loaded the folders there is none (2012); from
// CostInitialize on, Wine finds it, and until the file is installed the module fails to load
// there (2003, naming that path). A file whose component has no Component row has no folder
// at all (2013), in either kind of action.
class InstalledTimingPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_installed_timing.msi"); }
};

TEST_F(InstalledTimingPackage, EachPointOfTheInstallationGivesItsMessage) {
  EXPECT_EQ(exitCode_, 0u) << "every failure is ignored";
  std::string notThere = "File '" + run_->InstalledModulePath() +
                         "' can not be found. Make sure the file is on target system or installed already.";
  std::string noLocation =
      "Can not find the location of the file under file key 'GhostFile', make sure the file is installed already.";
  EXPECT_THAT(LoggedFailures(run_->Log()),
              UnorderedElementsAre(Pair("DLL0", "File key 'E2eModuleFile' is invalid."),  // before CostInitialize
                                   Pair("DLL1", notThere),                                // before CostFinalize
                                   Pair("DLL2", notThere),                                // before InstallFinalize
                                   Pair("DLL3", notThere),                                // script, before InstallFiles
                                   Pair("DLL6", noLocation), Pair("DLL7", noLocation)));
  // The module was loaded from its installed file only where it was there.
  auto calls = run_->Journal();
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_EQ(calls[0].function + " " + calls[0].received, "AddNumbers 1 5") << "DLL4, script, after InstallFiles";
  EXPECT_EQ(calls[1].function + " " + calls[1].received, "AddNumbers 1 6") << "DLL5, after InstallFinalize";
  for (const auto& call : calls) EXPECT_EQ(Lower(call.modulePath), Lower(run_->InstalledModulePath()));
  auto properties = run_->Properties();
  EXPECT_EQ(properties["AFTERFINALIZE"], "7");
  for (const char* unset : {"BEFORECOSTING", "DURINGCOSTING", "AFTERCOSTING", "GHOSTSUM"})
    EXPECT_EQ(properties[unset], "unset") << unset;
}

}  // namespace
