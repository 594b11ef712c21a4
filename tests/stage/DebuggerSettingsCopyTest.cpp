// The debugger settings copy that start-up makes for every installation: clean-up deletes
// it, and the next start-up deletes the one that an installation which failed before its
// clean-up left. The staged file that names it can be written by any program of the user,
// so only a name that start-up itself gives, directly in the temporary folder, is deleted.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ModuleState.h"
#include "installer/LeftBehindCopies.h"
#include "stage/Startup.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::Eq;
using testing::IsEmpty;

// The name of the test's temporary folder inside its parent, for paths that climb out of it.
std::string TempFolderName() {
  std::string folder = TempFolder();
  folder.pop_back();
  return folder.substr(folder.rfind('\\') + 1);
}

// The folder that holds the test's temporary folder: outside it.
std::string ParentFolder() {
  std::string folder = TempFolder();
  folder.pop_back();
  return folder.substr(0, folder.rfind('\\') + 1);
}

struct NamedCopy {
  const char* name;
  std::function<std::string(const ScratchFolder&)> path;  // what the staged file names
  bool deleted;
};

std::vector<NamedCopy> NamedCopies() {
  return {
      {"start-up's own form", [](const ScratchFolder&) { return TempFolder() + "vn1A2B.tmp"; }, true},
      {"the upper-case form of Windows", [](const ScratchFolder&) { return TempFolder() + "VN1A2C.TMP"; }, true},
      {"one hex digit", [](const ScratchFolder&) { return TempFolder() + "vnF.tmp"; }, true},
      {"outside the temporary folder", [](const ScratchFolder&) { return ParentFolder() + "vn1A2D.tmp"; }, false},
      {"in a folder inside it", [](const ScratchFolder& s) { return s.File("vn1A2E.tmp"); }, false},
      {"climbing out of it", [](const ScratchFolder&) { return TempFolder() + "..\\vn1A2F.tmp"; }, false},
      {"climbing out and back in",
       [](const ScratchFolder&) { return TempFolder() + "..\\" + TempFolderName() + "\\vn1A30.tmp"; }, false},
      {"another prefix", [](const ScratchFolder&) { return TempFolder() + "zz1A31.tmp"; }, false},
      {"another suffix", [](const ScratchFolder&) { return TempFolder() + "vn1A32.dll"; }, false},
      {"more after the suffix", [](const ScratchFolder&) { return TempFolder() + "vn1A33.tmp.dll"; }, false},
      {"no number", [](const ScratchFolder&) { return TempFolder() + "vn.tmp"; }, false},
      {"five digits", [](const ScratchFolder&) { return TempFolder() + "vn1A334.tmp"; }, false},
      {"not hex", [](const ScratchFolder&) { return TempFolder() + "vnQ1.tmp"; }, false},
      {"the staged file itself", [](const ScratchFolder&) { return std::string(); }, false},
  };
}

class DebuggerSettingsCopy : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override {
    ResetSilentForTests();
    // What a failed case left would fail the cases after it too.
    for (const std::string& file : ListFiles(TempFolder(), "vn*")) DeleteFileA((TempFolder() + file).c_str());
    DeleteFileA((TempFolder() + kLeftBehindListName).c_str());
  }

  // Plants the file and names it in a staged file left behind, then runs the step, which
  // answers whether the file went. The step's own log lines are in installer.infoMessages.
  bool Gone(const NamedCopy& c, const std::function<bool(const std::string& named)>& step) {
    ScratchFolder scratch;
    std::string path = c.path(scratch);
    const bool staged = path.empty();
    if (staged) path = StagedFileFixture::PathFor(session.Handle());
    StagedFileFixture fixture(session.Handle(), "[DLL1]\r\nFunc=F\r\n[MsiDebugger]\r\nVNMsiDbgINI=" + path + "\r\n");
    if (!staged) WriteFileBytes(path, "[Debugger Global]\r\n");
    installer.infoMessages.clear();
    bool gone = step(path);
    if (!staged) DeleteFileA(path.c_str());
    return gone;
  }

  static std::string Kept(const char* step, const std::string& path) {
    return std::string(step) + ": kept " + path + ", which is no debugger settings copy of start-up's";
  }
  static std::string Deleted(const char* step, const std::string& path) {
    return std::string(step) + ": deleted debugger settings copy " + path;
  }

  TestSession session{"front-plain.msi"};
  ForwardingInstaller installer;
  RecordingWindowing windowing;
};

TEST_F(DebuggerSettingsCopy, CleanupDeletesOnlyACopyThatStartupMakes) {
  const std::string stagedPath = StagedFileFixture::PathFor(session.Handle());
  for (const NamedCopy& c : NamedCopies()) {
    SCOPED_TRACE(c.name);
    std::string named;
    bool gone = Gone(c, [&](const std::string& path) {
      named = path;
      EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
      return !FileExists(path);
    });
    // The staged file naming itself is kept as a settings copy, then deleted as what it is.
    EXPECT_THAT(installer.infoMessages,
                Contains(c.deleted ? Deleted("ZelkCleanup", named) : Kept("ZelkCleanup", named)));
    if (named != stagedPath) EXPECT_THAT(gone, Eq(c.deleted));
  }
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// An installation that failed before its clean-up left its staged file and the copy it names.
TEST_F(DebuggerSettingsCopy, StartupDeletesTheCopyThatAFailedInstallationLeft) {
  const std::string stagedPath = StagedFileFixture::PathFor(session.Handle());
  for (const NamedCopy& c : NamedCopies()) {
    SCOPED_TRACE(c.name);
    std::string named;
    bool reused = false;
    bool gone = Gone(c, [&](const std::string& path) {
      named = path;
      EXPECT_THAT(RunStartup(session.Handle()), Eq(0u));
      const std::string fresh = ReadProfileEntry(stagedPath, "MsiDebugger", "VNMsiDbgINI");
      EXPECT_TRUE(FileExists(fresh)) << "this installation's own copy " << fresh;
      // The system may hand the freed name out again, to this start-up's own copy.
      reused = _stricmp(fresh.c_str(), path.c_str()) == 0;
      bool goneNow = !FileExists(path);
      EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
      EXPECT_FALSE(FileExists(fresh)) << "clean-up deletes this installation's copy";
      return goneNow;
    });
    EXPECT_THAT(installer.infoMessages,
                Contains(c.deleted ? Deleted("ZelkStartup", named) : Kept("ZelkStartup", named)));
    if (named != stagedPath && !reused) EXPECT_THAT(gone, Eq(c.deleted));
  }
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// A copy held open (by the debugger program that reads it) cannot go at clean-up: it is
// listed, and the next start-up deletes it once it is free.
TEST_F(DebuggerSettingsCopy, ACopyInUseAtCleanupGoesAtTheNextStartup) {
  const std::string copy = TempFolder() + "vn5E01.tmp";
  WriteFileBytes(copy, "");
  StagedFileFixture staged(session.Handle(), "[MsiDebugger]\r\nVNMsiDbgINI=" + copy + "\r\n");
  HANDLE held = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_TRUE(FileExists(copy));
  EXPECT_THAT(installer.infoMessages, Contains("ZelkCleanup: could not delete debugger settings copy " + copy +
                                               ", left for the next start-up to delete"));
  EXPECT_THAT(ReadFileBytes(TempFolder() + kLeftBehindListName), testing::HasSubstr("vn5E01.tmp"));
  CloseHandle(held);

  ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  const std::string fresh = ReadProfileEntry(staged.Path(), "MsiDebugger", "VNMsiDbgINI");
  if (fresh != copy) EXPECT_FALSE(FileExists(copy));
  EXPECT_FALSE(FileExists(TempFolder() + kLeftBehindListName));
  EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_THAT(ListFiles(TempFolder(), "vn*"), IsEmpty());
}

// Every start-up rewrite of the staged file fails from the n-th on.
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

// A copy whose entry cannot go into the staged file would be found by nobody, clean-up
// included: it is deleted at once.
TEST_F(DebuggerSettingsCopy, ACopyThatTheStagedFileCannotNameIsDeleted) {
  const std::string stagedPath = StagedFileFixture::PathFor(session.Handle());
  {
    // The first rewrite adds the product code; the second would add the debugger entry.
    StagedFileHeld files(stagedPath, 2);
    RunStartup(session.Handle());
  }
  EXPECT_THAT(ListFiles(TempFolder(), "vn*"), IsEmpty());
  EXPECT_THAT(ReadProfileEntry(stagedPath, "MsiDebugger", "VNMsiDbgINI"), Eq(""));
  bool said = false;
  for (const std::string& line : installer.infoMessages)
    said = said || line.find("cannot be named in the staged file: it is deleted") != std::string::npos;
  EXPECT_TRUE(said) << testing::PrintToString(installer.infoMessages);
  RunCleanup(session.Handle());
  EXPECT_FALSE(FileExists(stagedPath));
}

}  // namespace
