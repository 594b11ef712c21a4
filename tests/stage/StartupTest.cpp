#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "ini/IniFile.h"
#include "stage/SessionDescription.h"
#include "stage/Startup.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingInstaller.h"
#include "support/HandoverRecordText.h"
#include "support/RecordingWindowing.h"
#include "support/ServedDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

std::string SourcePath(const std::string& source) {
  const std::string kind = "BinaryDefered,";
  return source.rfind(kind, 0) == 0 ? source.substr(kind.size()) : std::string();
}

class Startup : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override {
    ResetSilentForTests();
    for (const std::string& file : leftBehind) DeleteFileA(file.c_str());
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : windowing.boxes) texts.push_back(box.text);
    return texts;
  }

  RecordingWindowing windowing;
  // The debugger settings copies, deleted here should a test end before its clean-up.
  std::vector<std::string> leftBehind;
};

TEST_F(Startup, StagesTheDescriptionWithWhatLaterActionsNeed) {
  TestSession session("front.msi");
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  ASSERT_TRUE(FileExists(staged));

  EXPECT_THAT(ReadProfileEntry(staged, "FileComponent", "ArithFile"), Eq("{3F7E2B10-8C41-4D0A-A2B5-6C9D0E1F0002}"));
  EXPECT_THAT(ReadProfileEntry(staged, "ProductCode", "ProductCode"), Eq("{3F7E2B10-8C41-4D0A-A2B5-6C9D0E1F0001}"));

  std::string debuggerCopy = ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI");
  leftBehind.push_back(debuggerCopy);
  EXPECT_THAT(debuggerCopy, StartsWith(TempFolder() + "vn"));
  EXPECT_THAT(ReadFileBytes(debuggerCopy), Eq(ReadFileBytes(FixturePath("front-debugger.ini"))));

  // DLL3 is the target of two in-script rows: one copy under the module's own name.
  std::string named = ReadProfileEntry(staged, "DLL3", "Source");
  EXPECT_THAT(named, Eq("BinaryDefered," + TempFolder() + "front_copy.dll"));
  // DLL6 has no module name: a unique name.
  std::string unique = SourcePath(ReadProfileEntry(staged, "DLL6", "Source"));
  EXPECT_THAT(unique, StartsWith(TempFolder() + "_vn"));
  for (const std::string& copy : {SourcePath(named), unique})
    EXPECT_THAT(ReadFileBytes(copy), Eq(ReadFileBytes(FixturePath("zelk_front_module.dll")))) << copy;
  // Only immediate actions: copied when the action runs.
  EXPECT_THAT(ReadProfileEntry(staged, "DLL4", "Source"), Eq("Binary, FrontModule"));
  EXPECT_THAT(ReadProfileEntry(staged, "DLL5", "Source"), Eq("Local"));

  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_FALSE(FileExists(SourcePath(named)));
  EXPECT_FALSE(FileExists(unique));
  EXPECT_FALSE(FileExists(staged));
  EXPECT_FALSE(FileExists(debuggerCopy));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// Start-up hands the window setting of the package's own settings row to the immediate
// actions of its session: another program that rewrites the settings copy in the temporary
// folder to name a window of its own gets no message from them.
TEST_F(Startup, ImmediateActionsAskOnlyTheDebuggerWindowOfThePackagesRow) {
  TestSession session("front.msi");
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  const std::string settingsCopy = ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI");
  leftBehind.push_back(settingsCopy);
  EXPECT_THAT(session.Property(kSessionDescriptionProperty), HasSubstr("\r\n[Debugger Global]\r\nDbgWnd=0\r\n"));
  ASSERT_FALSE(settingsCopy.empty());
  WriteFileBytes(settingsCopy, "[Debugger Global]\r\nDbgWnd=4242\r\n");
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL5"), Eq(0u));
  // front-debugger.ini names window 0.
  EXPECT_THAT(windowing.messagedWindows, ElementsAre(nullptr));
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
}

// An installation that failed before its clean-up left its staged file: the next one starts
// from the package's own file all the same.
TEST_F(Startup, EveryRunStartsAgainFromThePackagesOwnFile) {
  std::string staged;
  {
    TestSession failed("front-plain.msi");
    staged = StagedFileFixture::PathFor(failed.Handle());
    ASSERT_THAT(RunStartup(failed.Handle()), Eq(0u));
    leftBehind.push_back(ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI"));
    WritePrivateProfileStringA("DLL1", "Stale", "1", staged.c_str());
  }
  TestSession session("front-plain.msi");
  ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  // The settings copy that the staged file named is gone.
  EXPECT_FALSE(FileExists(leftBehind.back()));
  leftBehind.push_back(ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI"));

  EXPECT_THAT(ReadProfileEntry(staged, "DLL1", "Stale"), Eq(""));
  EXPECT_THAT(ReadProfileEntry(staged, "DLL1", "Func"), Eq("GetCurrentProcessId"));
  // No Installed source: no FileComponent section; the package's settings row: its copy.
  char sections[4096] = "";
  GetPrivateProfileSectionNamesA(sections, sizeof sections, staged.c_str());
  std::vector<std::string> names;
  for (const char* name = sections; *name; name += std::strlen(name) + 1) names.push_back(name);
  EXPECT_THAT(names, ElementsAre("DLL1", "ProductCode", "MsiDebugger"));
  EXPECT_THAT(ReadFileBytes(leftBehind.back()), Eq(ReadFileBytes(FixturePath("front-debugger.ini"))));
  RunCleanup(session.Handle());
  EXPECT_FALSE(FileExists(staged));
}

struct FailingStartup {
  const char* package;
  bool noDatabase;
  const char* message;
};

TEST_F(Startup, FailuresShowTheirMessageAndFailTheInstallation) {
  const FailingStartup cases[] = {
      {"front-badkey.msi", false, "File key 'NoSuchFile'--' is invalid."},
      {"front-norow.msi", false, "Failed to extract file 'Dll_.ini' from the binary table."},
      {"front-plain.msi", true, "Failed to extract file 'Dll_.ini' from the binary table."},
  };
  for (const FailingStartup& c : cases) {
    windowing.boxes.clear();
    TestSession session(c.package);
    ForwardingInstaller installer;
    installer.noDatabase = c.noDatabase;
    const std::string staged = StagedFileFixture::PathFor(session.Handle());
    DeleteFileA(staged.c_str());
    EXPECT_THAT(RunStartup(session.Handle()), Eq(1603u)) << c.package;
    EXPECT_THAT(BoxTexts(), ElementsAre(c.message)) << c.package;
    if (FileExists(staged)) {
      // The file keeps the package's own entries only.
      EXPECT_THAT(ReadProfileEntry(staged, "ProductCode", "ProductCode"), Eq("")) << c.package;
      EXPECT_THAT(ReadProfileEntry(staged, "DLL1", "Source"), Eq("Installed, NoSuchFile'--")) << c.package;
    }
    EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
    EXPECT_FALSE(FileExists(staged));
  }
}

TEST_F(Startup, SilentFlagOfAnEarlierActionHoldsForStartup) {
  SetSilent();
  TestSession session("front-norow.msi");
  EXPECT_THAT(RunStartup(session.Handle()), Eq(1603u));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

TEST_F(Startup, CleanupRemovesOnlyCopiesInTheTemporaryFolder) {
  TestSession session("front-plain.msi");
  ScratchFolder elsewhere;
  const std::string outside = elsewhere.File("authors.dll");
  const std::string inside = TempFolder() + "zelk-cleanup-copy.dll";
  WriteFileBytes(outside, "keep me");
  WriteFileBytes(inside, "remove me");
  StagedFileFixture staged(session.Handle(), "[DLL1]\r\nSource=BinaryDefered," + outside +
                                                 "\r\n[DLL2]\r\nSource=BinaryDefered," + inside +
                                                 "\r\n[DLL3]\r\nSource=Binary, NoSuchRow\r\n");
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_TRUE(FileExists(outside));
  EXPECT_FALSE(FileExists(inside));
  EXPECT_FALSE(FileExists(staged.Path()));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

TEST_F(Startup, CleanupWithoutStartupDoesNothing) {
  TestSession session("front-plain.msi");
  DeleteFileA(StagedFileFixture::PathFor(session.Handle()).c_str());
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// A temporary folder of its own, as the module's file system sees it.
class MovedTempFolder final : public ForwardingFileSystem {
 public:
  explicit MovedTempFolder(std::string folder) : folder_(std::move(folder) + "\\") {}
  DWORD GetTempFolder(DWORD size, char* buffer) override {
    if (folder_.size() >= size) return static_cast<DWORD>(folder_.size() + 1);
    std::memcpy(buffer, folder_.c_str(), folder_.size() + 1);
    return static_cast<DWORD>(folder_.size());
  }

 private:
  std::string folder_;
};

std::string ReadEntry(const std::string& path, const char* section, const char* key) {
  CIniFile ini;
  ini.Load(path.c_str());
  char value[260] = "";
  ini.GetString(section, key, "", value, sizeof value);
  return value;
}

// The rewritten Source entry must reach the reader whole: readers take 259 characters of a
// value, and a cut path would send the in-script action after a file that is not there.
TEST_F(Startup, ASourceEntryLongerThanReadersTakeFailsTheStepAndRemovesTheCopy) {
  TestSession session("front.msi");
  ScratchFolder scratch;
  // Long enough that copy paths reach the limit, short enough for the staged file's name.
  const std::string folder = scratch.Path() + "\\" + std::string(200 - scratch.Path().size() - 1, 'f');
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  MovedTempFolder files(folder);
  const std::string staged = folder + "\\DLL_" + session.Property("ProductCode") + ".ini";
  const std::size_t kind = std::string("BinaryDefered,").size();

  for (std::size_t sourceLength : {259u, 260u}) {
    windowing.boxes.clear();
    const std::size_t nameLength = sourceLength - kind - folder.size() - 1;
    const std::string module = std::string(nameLength - 4, 'm') + ".dll";
    const std::string copy = folder + "\\" + module;
    ServedDescription description("[DLL3]\r\nModule=" + module + "\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n");
    const UINT result = RunStartup(session.Handle());
    const std::string source = ReadEntry(staged, "DLL3", "Source");
    if (sourceLength == 259) {
      EXPECT_THAT(result, Eq(0u));
      EXPECT_THAT(source, Eq("BinaryDefered," + copy));
      EXPECT_TRUE(FileExists(copy));
      EXPECT_THAT(windowing.boxes, IsEmpty());
    } else {
      EXPECT_THAT(result, Eq(1603u));
      EXPECT_THAT(BoxTexts(), ElementsAre("Failed to extract file 'FrontModule' from the binary table."));
      EXPECT_THAT(source, Eq("Binary, FrontModule"));
      EXPECT_FALSE(FileExists(copy)) << "the copy nobody would find stays behind";
    }
    EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
    EXPECT_FALSE(FileExists(copy));
    EXPECT_FALSE(FileExists(staged));
  }
  for (const std::string& left : ListFiles(folder)) DeleteFileA((folder + "\\" + left).c_str());
  RemoveDirectoryA(folder.c_str());
}

// An in-script action run by another account (the system account, for a per-machine package
// without impersonation) has a temporary folder of its own: its description comes in its
// hand-over record, and it runs the copy the record names, as start-up made it. It never reads
// the staged file, which any process of the user could have changed: here it is gone.
TEST_F(Startup, InScriptActionWithATemporaryFolderOfItsOwnRunsFromItsRecord) {
  TestSession session("front.msi");
  {
    ServedDescription description(
        "[DLL3]\r\nModule=front_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n"
        "Arg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n");
    ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  }
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::string copy = TempFolder() + "front_copy.dll";
  leftBehind.push_back(ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI"));
  const std::string record = session.Property("DeferredThree");
  ASSERT_THAT(record, StartsWith("ZelkHandover2|"));
  EXPECT_THAT(record, HasSubstr("\r\nSource=BinaryDefered," + copy + "\r\n"));
  const std::string stagedBytes = ReadFileBytes(staged);
  ASSERT_TRUE(DeleteFileA(staged.c_str()));

  ScratchFolder elsewhere;
  {
    ForwardingInstaller installer;
    installer.scheduled = true;
    installer.noDatabase = true;
    MovedTempFolder files(elsewhere.Path());
    session.SetProperty("CustomActionData", record.c_str());
    EXPECT_THAT(DispatchAction(session.Handle(), "DLL3"), Eq(0u));
    session.SetProperty("CustomActionData", "");
    EXPECT_THAT(installer.infoMessages, Contains("DLL3: description from the hand-over record of start-up"));
    EXPECT_THAT(installer.infoMessages, Contains("DLL3: module copy " + copy + " is the one that start-up made"));
    EXPECT_THAT(installer.infoMessages, Each(Not(HasSubstr("DLL3: section DLL3 of"))));
  }
  WriteFileBytes(staged, stagedBytes);
  EXPECT_THAT(windowing.boxes, IsEmpty());
  EXPECT_THAT(ListFiles(elsewhere.Path()), IsEmpty());
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_FALSE(FileExists(copy));
  EXPECT_FALSE(FileExists(staged));
}

// The staged file cannot be rewritten from its n-th rewrite on (held by someone else).
class StagedFileHeld final : public ForwardingFileSystem {
 public:
  StagedFileHeld(std::string path, int failFrom) : path_(std::move(path)), failFrom_(failFrom) {}
  BOOL MoveOver(const char* from, const char* to) override {
    if (_stricmp(to, path_.c_str()) == 0 && ++rewrites_ >= failFrom_) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
    return ForwardingFileSystem::MoveOver(from, to);
  }

 private:
  std::string path_;
  int failFrom_;
  int rewrites_ = 0;
};

// Copies made ahead whose Source entries cannot go into the staged file would be found by no
// one, clean-up included: start-up fails and removes them.
// A second process that rewrites the staged file whenever start-up is about to read it (it
// wins every race after start-up's writes): the records still carry the package's own entries
// and the copy start-up made, and the action of the script runs them.
TEST_F(Startup, RecordsComeFromThePackageHoweverTheStagedFileIsRewritten) {
  class RewritesBeforeEveryRead final : public ForwardingFileSystem {
   public:
    std::string staged, hostile;
    int rewrites = 0;
    HANDLE OpenForReading(const char* path) override {
      if (_stricmp(path, staged.c_str()) == 0 && FileExists(staged)) {
        WriteFileBytes(staged, hostile);
        ++rewrites;
      }
      return ForwardingFileSystem::OpenForReading(path);
    }
  };
  TestSession session("front.msi");
  const std::string copy = TempFolder() + "front_copy.dll";
  std::string record;
  {
    RewritesBeforeEveryRead files;
    files.staged = StagedFileFixture::PathFor(session.Handle());
    files.hostile = "[DLL3]\r\nSource=Local\r\nModule=" + FixturePath("zelk_arith.dll") + "\r\nFunc=NoArgs\r\n";
    ServedDescription description(
        "[DLL3]\r\nModule=front_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n"
        "Arg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n");
    ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
    EXPECT_THAT(files.rewrites, testing::Gt(0));
    record = session.Property("DeferredThree");
  }
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  leftBehind.push_back(ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI"));
  EXPECT_THAT(record, HasSubstr("[DLL3]\r\n"));
  EXPECT_THAT(record, HasSubstr("\r\nFunc=Sum2\r\n"));
  EXPECT_THAT(record, HasSubstr("\r\nSource=BinaryDefered," + copy + "\r\n"));
  EXPECT_THAT(record, Not(HasSubstr("zelk_arith")));
  EXPECT_THAT(record, Not(HasSubstr("NoArgs")));
  {
    ForwardingInstaller installer;
    installer.scheduled = true;
    installer.noDatabase = true;
    EXPECT_THAT(DispatchInScript(session.Handle(), "DLL3", "DeferredThree"), Eq(0u));
    EXPECT_THAT(installer.infoMessages, Contains("DLL3: function Sum2"));
    EXPECT_THAT(installer.infoMessages, Contains("DLL3: module copy " + copy + " is the one that start-up made"));
  }
  EXPECT_THAT(windowing.boxes, IsEmpty());
  RunCleanup(session.Handle());
  DeleteFileA(copy.c_str());
}

// Clean-up in the session of start-up deletes the copies that start-up made, as its own
// description in the session names them: a staged file rewritten to name files of the user
// in the temporary folder, under names like those of copies, has them all kept.
TEST_F(Startup, CleanupDeletesWhatStartupMadeNotWhatTheStagedFileNamesNow) {
  TestSession session("front.msi");
  {
    ServedDescription description("[DLL3]\r\nModule=front_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n");
    ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  }
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::string copy = TempFolder() + "front_copy.dll";
  const std::string settingsCopy = ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI");
  ASSERT_TRUE(FileExists(copy));
  ASSERT_TRUE(FileExists(settingsCopy));
  const std::string victim = TempFolder() + "victim-in-temp.dll", victimSettings = TempFolder() + "vnBEEF.tmp";
  for (const std::string& file : {victim, victimSettings}) WriteFileBytes(file, "the user's own file");
  ASSERT_TRUE(WritePrivateProfileStringA("DLL3", "Source", ("BinaryDefered," + victim).c_str(), staged.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("MsiDebugger", "VNMsiDbgINI", victimSettings.c_str(), staged.c_str()));

  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_FALSE(FileExists(copy));
  EXPECT_FALSE(FileExists(settingsCopy));
  EXPECT_FALSE(FileExists(staged));
  for (const std::string& file : {victim, victimSettings}) {
    EXPECT_THAT(ReadFileBytes(file), Eq("the user's own file")) << file;
    DeleteFileA(file.c_str());
  }
}

TEST_F(Startup, CopiesWhoseEntriesCannotBeWrittenAreRemoved) {
  TestSession session("front.msi");
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::size_t uniqueCopiesBefore = ListFiles(TempFolder(), "_vn*").size();
  {
    // The first two rewrites add the components and product code, then the debugger entry.
    StagedFileHeld files(staged, 3);
    EXPECT_THAT(RunStartup(session.Handle()), Eq(1603u));
  }
  leftBehind.push_back(ReadProfileEntry(staged, "MsiDebugger", "VNMsiDbgINI"));
  EXPECT_THAT(BoxTexts(), ElementsAre("Failed to extract file 'Dll_.ini' from the binary table."));
  EXPECT_FALSE(FileExists(TempFolder() + "front_copy.dll"));
  EXPECT_THAT(ListFiles(TempFolder(), "_vn*").size(), Eq(uniqueCopiesBefore));
  EXPECT_THAT(ReadProfileEntry(staged, "DLL3", "Source"), Eq("Binary, FrontModule"));
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_FALSE(FileExists(staged));
}

}  // namespace
