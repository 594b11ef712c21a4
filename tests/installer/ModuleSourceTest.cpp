// Resolving an action's Source and Module entries to a module file, on real sessions of the
// installer fixture package; deferred actions are played with a session that has no database.
#include <gmock/gmock.h>

#include <string>

#include "base/ZelkException.h"
#include "installer/InstallerProbe.h"
#include "installer/InstallerTestSupport.h"
#include "installer/ModuleSource.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::IsEmpty;
using testing::StartsWith;

const char* const kModuleComponentId = "{3F1D8A52-7C64-4E0B-9A2E-5B7C9D1E0302}";

std::string TargetPath(MSIHANDLE session, const char* directory) {
  char path[1024] = "";
  DWORD size = sizeof path;
  if (MsiGetTargetPathA(session, directory, path, &size) != ERROR_SUCCESS) return "<none>";
  return path;
}

struct FailureCase {
  const char* what;
  const char* source;
  int kind;
  const char* text;
};

class ModuleSourceTest : public testing::Test {
 protected:
  // The staged description file as start-up leaves it for an installed module.
  std::string WriteStaged(const std::string& fileKey, const std::string& componentId) {
    // [FileComponent] maps the one file key to its component id and [ProductCode] holds the
    // product. The deferred tests expect both values again in the GetComponentPath call, and a key
    // not written here is unknown to the staged file.
    std::string path = scratch.File("staged.ini");
    WriteFileBytes(path, "[DLL1]\r\nModule=module.dll\r\n[FileComponent]\r\n" + fileKey + "=" + componentId +
                             "\r\n[ProductCode]\r\nProductCode=" + kInstallerProductCode + "\r\n");
    return path;
  }

  void ExpectFailures(const FailureCase* cases, std::size_t count, const std::string& staged) {
    for (std::size_t i = 0; i < count; ++i) {
      const FailureCase& c = cases[i];
      CZelkException failure =
          RaisedFailure([&] { CModuleSource source(session.Handle(), c.source, "module.dll", staged.c_str()); });
      EXPECT_THAT(failure.kind, Eq(c.kind)) << c.what;
      EXPECT_THAT(std::string(failure.text.c_str()), Eq(c.text)) << c.what;
    }
  }

  TestSession session{kInstallerPackage};
  ScratchFolder scratch;
  TempFolderWatch uniqueFiles{"_vn*"};
};

TEST_F(ModuleSourceTest, LocalAndDeferredCopyNameTheirPaths) {
  struct PathCase {
    const char* source;
    const char* module;
    const char* path;
  };
  const PathCase cases[] = {
      {"Local", "C:\\Modules\\calc.dll", "C:\\Modules\\calc.dll"},
      {"Local, ignored", "calc.dll", "calc.dll"},
      {"Local,", "", ""},
      {"BinaryDefered,C:\\Temp\\calc.dll", "other.dll", "C:\\Temp\\calc.dll"},
      {"BinaryDefered,   C:\\Temp\\calc.dll", "", "C:\\Temp\\calc.dll"},
      {"BinaryDefered,C:\\Program Files\\calc.dll", "", "C:\\Program Files\\calc.dll"},
  };
  std::string staged = scratch.File("absent.ini");
  for (const PathCase& c : cases) {
    CModuleSource source(session.Handle(), c.source, c.module, staged.c_str());
    EXPECT_THAT(std::string(source.ModulePath()), Eq(c.path)) << c.source;
    EXPECT_THAT(source.TemporaryCopy(), Eq(nullptr)) << c.source;
  }
}

TEST_F(ModuleSourceTest, BinaryModuleIsAUniqueCopyThatGoesWithTheSource) {
  std::string path;
  {
    CModuleSource source(session.Handle(), "Binary,   BigRow", "ignored.dll", "");
    path = source.ModulePath();
    ASSERT_NE(source.TemporaryCopy(), nullptr);
    EXPECT_THAT(path, Eq(source.TemporaryCopy()->Path()));
    EXPECT_THAT(FolderOf(path), Eq(TempFolder()));
    EXPECT_THAT(FileNameOf(path), StartsWith("_vn"));
    EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath("installer-big.bin"))));
  }
  EXPECT_FALSE(FileExists(path));

  CModuleSource quoted(session.Handle(), "Binary, Quote'Row trailing words", "", "");
  EXPECT_THAT(ReadFileBytes(quoted.ModulePath()), Eq(ReadFileBytes(FixturePath("installer-quote.txt"))));
}

TEST_F(ModuleSourceTest, UnknownKindsAndMissingRowsFail) {
  // The kind ends at the comma or at a quote and is then compared exactly, so a blank or a change
  // of case makes it unknown: "Bin'ary" is reported as "Bin", "Binary " with its blank. Once the
  // kind is known, the text is the row name instead, quote included, and empty when the entry has
  // none.
  const FailureCase cases[] = {
      {"empty source", "", FAIL_UNKNOWN_SOURCE, ""},
      {"unknown kind", "Foo,bar", FAIL_UNKNOWN_SOURCE, "Foo"},
      {"kind with a blank", "Binary ,BigRow", FAIL_UNKNOWN_SOURCE, "Binary "},
      {"kind in another case", "binary, BigRow", FAIL_UNKNOWN_SOURCE, "binary"},
      {"kind in capitals", "LOCAL", FAIL_UNKNOWN_SOURCE, "LOCAL"},
      {"misspelt deferred kind", "BinaryDeferred,C:\\x.dll", FAIL_UNKNOWN_SOURCE, "BinaryDeferred"},
      {"quote in the kind", "Bin'ary, BigRow", FAIL_UNKNOWN_SOURCE, "Bin"},
      {"missing row", "Binary,NoSuchRow", FAIL_BINARY_EXTRACT, "NoSuchRow"},
      {"no row name", "Binary", FAIL_BINARY_EXTRACT, ""},
      {"quoted row name", "Binary,BigRow'--", FAIL_BINARY_EXTRACT, "BigRow'--"},
  };
  ExpectFailures(cases, sizeof cases / sizeof cases[0], scratch.File("absent.ini"));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

TEST_F(ModuleSourceTest, InstalledModuleLiesInItsDirectorysTargetFolder) {
  session.RunCosting();
  std::string staged = scratch.File("absent.ini");
  std::string installDir = TargetPath(session.Handle(), "INSTALLDIR");
  std::string pluginDir = TargetPath(session.Handle(), "PLUGINDIR");
  ASSERT_THAT(installDir, testing::EndsWith("\\ZelkInstaller\\"));
  ASSERT_THAT(pluginDir, Eq(installDir + "Plugins\\"));

  CModuleSource module(session.Handle(), "Installed,ModuleFile", "module.dll", staged.c_str());
  EXPECT_THAT(std::string(module.ModulePath()), Eq(installDir + "module.dll"));
  EXPECT_THAT(module.TemporaryCopy(), Eq(nullptr));

  // The Module value is taken as the file's name, whatever the File row says.
  CModuleSource plugin(session.Handle(), "Installed, PluginFile", "other name.dll", staged.c_str());
  EXPECT_THAT(std::string(plugin.ModulePath()), Eq(pluginDir + "other name.dll"));
}

TEST_F(ModuleSourceTest, TargetFolderGetsOneBackslashBeforeTheModule) {
  session.RunCosting();
  InstallerProbe installer;
  installer.playTargetPath = true;
  for (const char* folder : {"C:\\Apps", "C:\\Apps\\"}) {
    installer.targetPath = folder;
    CModuleSource source(session.Handle(), "Installed,ModuleFile", "module.dll", "");
    EXPECT_THAT(std::string(source.ModulePath()), Eq("C:\\Apps\\module.dll")) << folder;
  }
  EXPECT_THAT(installer.calls, testing::Contains("GetTargetPath INSTALLDIR"));
}

TEST_F(ModuleSourceTest, InstalledPathThatWouldNotFitFailsNamingTheFileKey) {
  session.RunCosting();
  std::string installDir = TargetPath(session.Handle(), "INSTALLDIR");
  // Folder and module make exactly 259 characters: that fits.
  std::string fitting(259 - installDir.size(), 'm');
  CModuleSource source(session.Handle(), "Installed,ModuleFile", fitting.c_str(), "");
  EXPECT_THAT(std::string(source.ModulePath()), Eq(installDir + fitting));

  std::string tooLong = fitting + "m";
  CZelkException failure =
      RaisedFailure([&] { CModuleSource source(session.Handle(), "Installed,ModuleFile", tooLong.c_str(), ""); });
  EXPECT_THAT(failure.kind, Eq(FAIL_FILE_KEY_LOCATION));
  EXPECT_THAT(std::string(failure.text.c_str()), Eq("ModuleFile"));

  // The same when the folder needs the backslash added.
  InstallerProbe installer;
  installer.playTargetPath = true;
  installer.targetPath = "C:\\" + std::string(240, 'f');
  std::string module(259 - installer.targetPath.size(), 'm');  // no room left for the backslash
  failure = RaisedFailure([&] { CModuleSource source(session.Handle(), "Installed,ModuleFile", module.c_str(), ""); });
  EXPECT_THAT(failure.kind, Eq(FAIL_FILE_KEY_LOCATION));
}

TEST_F(ModuleSourceTest, InstalledFailuresNameTheFileKey) {
  // A File row whose component has no Component row.
  OwnedMsiHandle database(MsiGetActiveDatabase(session.Handle()));
  OwnedMsiHandle insert;
  // TEMPORARY keeps the row in the open database only, so the package file is not changed and the
  // other tests do not meet the orphan.
  ASSERT_THAT(MsiDatabaseOpenViewA(database.Get(),
                                   "INSERT INTO `File` (`File`, `Component_`, `FileName`, `FileSize`, "
                                   "`Sequence`) VALUES ('OrphanFile', 'NoComponent', 'orphan.dll', 1, 9) "
                                   "TEMPORARY",
                                   insert.Receive()),
              Eq(0u));
  ASSERT_THAT(MsiViewExecute(insert.Get(), 0), Eq(0u));

  std::string staged = WriteStaged("StagedOnly", kModuleComponentId);
  // Costing has not run here: ModuleFile has a File row, yet with no target folder and no entry in
  // the staged file it counts as an invalid key. OrphanFile fails on its location instead, and
  // StagedOnly gets as far as the component lookup, which ends in FAIL_UNKNOWN_SOURCE.
  const FailureCase beforeCosting[] = {
      {"key in neither the File table nor the staged file", "Installed,NoSuchFile", FAIL_INVALID_FILE_KEY,
       "NoSuchFile"},
      {"no file key", "Installed", FAIL_INVALID_FILE_KEY, ""},
      {"key with quotes", "Installed,ModuleFile'--", FAIL_INVALID_FILE_KEY, "ModuleFile'--"},
      {"component without a directory row", "Installed,OrphanFile", FAIL_FILE_KEY_LOCATION, "OrphanFile"},
      {"target folder not yet costed", "Installed,ModuleFile", FAIL_INVALID_FILE_KEY, "ModuleFile"},
      // Only in the staged file, and the product is not installed on this machine.
      {"component not installed", "Installed,StagedOnly", FAIL_UNKNOWN_SOURCE, "StagedOnly"},
  };
  ExpectFailures(beforeCosting, sizeof beforeCosting / sizeof beforeCosting[0], staged);
}

TEST_F(ModuleSourceTest, EveryHandleIsReleased) {
  session.RunCosting();
  std::string staged = WriteStaged("StagedOnly", kModuleComponentId);
  InstallerProbe installer;
  for (const char* entry : {"Installed,ModuleFile", "Installed,NoSuchFile", "Installed,StagedOnly", "Binary,BigRow",
                            "Binary,NoSuchRow", "Local"}) {
    try {
      CModuleSource source(session.Handle(), entry, "module.dll", staged.c_str());
    } catch (const CZelkException&) {
    }
    EXPECT_THAT(installer.openHandles, IsEmpty()) << entry;
  }
}

// Actions that run from the installation script get no database from Windows.
class DeferredModuleSourceTest : public ModuleSourceTest {
 protected:
  DeferredModuleSourceTest() {
    installer.scheduled = true;
    installer.noDatabase = true;
  }
  InstallerProbe installer;
};

TEST_F(DeferredModuleSourceTest, EveryKindResolvesWithoutADatabase) {
  installer.playComponentPath = true;
  installer.componentPath = "C:\\Installed\\module.dll";
  std::string staged = WriteStaged("ModuleFile", kModuleComponentId);
  const struct {
    const char* entry;
    const char* path;
  } cases[] = {{"Local", "module.dll"},
               {"BinaryDefered,C:\\Temp\\calc.dll", "C:\\Temp\\calc.dll"},
               {"Installed,ModuleFile", "C:\\Installed\\module.dll"}};
  for (const auto& c : cases) {
    CModuleSource source(session.Handle(), c.entry, "module.dll", staged.c_str());
    EXPECT_THAT(std::string(source.ModulePath()), Eq(c.path)) << c.entry;
  }
}

// Whether the action runs from the script is asked once per action, by its log: the source
// asks the installer no run mode of its own, for any kind.
TEST_F(DeferredModuleSourceTest, AsksNoRunMode) {
  std::string staged = WriteStaged("ModuleFile", kModuleComponentId);
  for (const char* entry :
       {"Local", "BinaryDefered,C:\\x.dll", "Binary,BigRow", "Installed,ModuleFile", "Unknown,x", ""}) {
    installer.calls.clear();
    try {
      CModuleSource source(session.Handle(), entry, "module.dll", staged.c_str());
    } catch (const CZelkException&) {
    }
    for (const std::string& call : installer.calls)
      EXPECT_THAT(call, testing::Not(testing::StartsWith("GetMode"))) << entry;
  }
}

TEST_F(DeferredModuleSourceTest, InstalledModuleIsTheComponentsKeyPath) {
  installer.playComponentPath = true;
  installer.componentPath = "C:\\Program Files\\Elsewhere\\actual.dll";
  std::string staged = WriteStaged("ModuleFile", kModuleComponentId);
  // The Module value plays no part here: the path comes whole from the installer, which is asked
  // with the product code and component id from the staged file.
  CModuleSource source(session.Handle(), "Installed,ModuleFile", "module.dll", staged.c_str());
  EXPECT_THAT(std::string(source.ModulePath()), Eq(installer.componentPath));
  EXPECT_THAT(installer.askedProduct, Eq(kInstallerProductCode));
  EXPECT_THAT(installer.askedComponent, Eq(kModuleComponentId));

  // Any state but installed-locally counts as not found.
  for (INSTALLSTATE state : {INSTALLSTATE_ABSENT, INSTALLSTATE_SOURCE, INSTALLSTATE_UNKNOWN}) {
    // The played path stays the same, so the state alone decides.
    installer.componentState = state;
    CZelkException failure = RaisedFailure(
        [&] { CModuleSource notLocal(session.Handle(), "Installed,ModuleFile", "module.dll", staged.c_str()); });
    EXPECT_THAT(failure.kind, Eq(FAIL_UNKNOWN_SOURCE)) << state;
    EXPECT_THAT(std::string(failure.text.c_str()), Eq("ModuleFile")) << state;
  }
}

TEST_F(DeferredModuleSourceTest, FailuresWithoutADatabase) {
  std::string staged = WriteStaged("ModuleFile", kModuleComponentId);
  const FailureCase cases[] = {
      {"binary copy needs the database", "Binary,BigRow", FAIL_BINARY_EXTRACT, "BigRow"},
      {"installed module of an uninstalled product", "Installed,ModuleFile", FAIL_UNKNOWN_SOURCE, "ModuleFile"},
      {"file key start-up did not record", "Installed,PluginFile", FAIL_INVALID_FILE_KEY, "PluginFile"},
      {"unknown kind", "Instaled,ModuleFile", FAIL_UNKNOWN_SOURCE, "Instaled"},
  };
  ExpectFailures(cases, sizeof cases / sizeof cases[0], staged);

  const FailureCase noStagedFile[] = {
      {"no staged file", "Installed,ModuleFile", FAIL_INVALID_FILE_KEY, "ModuleFile"},
  };
  ExpectFailures(noStagedFile, 1, scratch.File("absent.ini"));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
  EXPECT_THAT(installer.openHandles, IsEmpty());
}

}  // namespace
