// In-script actions against a second process of the installing user that changes the
// temporary folder after start-up: it rewrites the staged description file, swaps the
// module copy or deletes it, or moves the folder away and plants one of its own under the
// old name, also while an action holds the checked copy. Each action must then fail (1603)
// and load nothing, or load the very copy it checked; the
// intruder module proves by its journal line that its code never ran. Files it plants
// beforehand are not reused, and a package that sets an action's property itself works as
// it did, unprotected.
#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>

#include "PackageRun.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::Pair;
using testing::SizeIs;

namespace {

constexpr DWORD kInstallFailure = 1603;

// The two events through which the probe AwaitTest lets the test act after start-up.
class Rendezvous {
 public:
  Rendezvous() {
    static int count = 0;
    name_ = "zelk-tamper-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + "-ready").c_str());
    go_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + "-go").c_str());
  }
  ~Rendezvous() {
    Go();
    CloseHandle(ready_);
    CloseHandle(go_);
  }
  const std::string& Name() const { return name_; }
  bool WaitReady() { return WaitForSingleObject(ready_, 60000) == WAIT_OBJECT_0; }
  void Go() { SetEvent(go_); }

 private:
  std::string name_;
  HANDLE ready_;
  HANDLE go_;
};

std::string StagedPath(const PackageRun& run) { return run.TempFolder() + "DLL_" + run.ProductCode() + ".ini"; }

std::string CopyPath(const PackageRun& run) {
  std::string source = ParseIniText(ReadFileBytes(StagedPath(run)))["DLL0"]["Source"];
  const std::string kind = "BinaryDefered,";
  return source.rfind(kind, 0) == 0 ? source.substr(kind.size()) : std::string();
}

std::string Intruder() { return FixturePath("zelk_intruder.dll"); }

std::string WithoutSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// A folder that a tampering holds open for the rest of the installation.
HANDLE g_heldFolder = INVALID_HANDLE_VALUE;

struct Tampering {
  const char* what;
  std::function<void(const PackageRun&)> act;
  const char* failingExport;
  const char* item;  // a part of the failure's message
};

// Installs e2e_tamper.msi while tamper acts between start-up and the script.
DWORD InstallTampered(PackageRun& run, const std::function<void(const PackageRun&)>& tamper,
                      const std::string& properties = "") {
  Rendezvous rendezvous;
  run.Start("SYNC_NAME=" + rendezvous.Name() + (properties.empty() ? "" : " " + properties));
  if (!rendezvous.WaitReady()) {
    ADD_FAILURE() << "the installation never reached the probe";
    return run.Wait();
  }
  tamper(run);
  rendezvous.Go();
  return run.Wait();
}

// The actions' lines in the journal: the module copy's, then the Local one's, as the package
// describes them.
void ExpectThePackagesCalls(const PackageRun& run) {
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2)) << run.Log();
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
  EXPECT_EQ(journal[0].modulePath, run.TempFolder() + "zelk_e2e.dll");
  EXPECT_EQ(journal[1].function + " " + journal[1].received, "RecordText \"local\"");
}

// The second process rewrites the staged file, which actions of the script no longer read:
// their description came with start-up's record, and they run as the package describes.
TEST(TamperedInScriptAction, TheStagedFileNoLongerSteersThem) {
  const Tampering cases[] = {
      {"section rewritten to a Local module of its own",
       [](const PackageRun& run) {
         ASSERT_TRUE(WritePrivateProfileStringA("DLL0", "Source", "Local", StagedPath(run).c_str()));
         ASSERT_TRUE(WritePrivateProfileStringA("DLL0", "Module", Intruder().c_str(), StagedPath(run).c_str()));
       }},
      {"Local module path rewritten",
       [](const PackageRun& run) {
         ASSERT_TRUE(WritePrivateProfileStringA("DLL1", "Module", Intruder().c_str(), StagedPath(run).c_str()));
       }},
      {"debugger window named in the settings copy",
       [](const PackageRun& run) {
         const std::string settings = ParseIniText(ReadFileBytes(StagedPath(run)))["MsiDebugger"]["VNMsiDbgINI"];
         ASSERT_FALSE(settings.empty());
         ASSERT_TRUE(WritePrivateProfileStringA("Debugger Global", "DbgWnd", "65566", settings.c_str()));
         ASSERT_TRUE(
             WritePrivateProfileStringA("MsiDebugger", "VNMsiDbgINI", settings.c_str(), StagedPath(run).c_str()));
       }},
      {"staged file deleted", [](const PackageRun& run) { ASSERT_TRUE(DeleteFileA(StagedPath(run).c_str())); }},
  };
  for (const Tampering& c : cases) {
    SCOPED_TRACE(c.what);
    PackageRun run("e2e_tamper.msi");
    EXPECT_EQ(InstallTampered(run, c.act), 0u) << run.Log();
    EXPECT_THAT(run.Journal(), Not(Contains(Field(&PackageRun::Call::function, "Intruder"))));
    ExpectThePackagesCalls(run);
    EXPECT_THAT(run.Log(), HasSubstr("DLL0: description from the hand-over record of start-up"));
    EXPECT_THAT(run.Log(), Not(HasSubstr("DLL0: section DLL0 of")));
  }
}

// The command line sets the properties named like the actions: neither a value of its own
// nor a record it forges (of either format) reaches an action, since start-up replaces every
// value that the package does not give itself; the staged file, rewritten to name the
// intruder meanwhile, steers nothing.
TEST(TamperedInScriptAction, TheCommandLineCanNeitherSwitchOffNorForgeTheRecord) {
  ScratchFolder own;
  const std::string forged = own.File("forged.ini");
  WriteFileBytes(forged, "[DLL0]\r\nSource=Local\r\nModule=" + Intruder() + "\r\nFunc=Intruder\r\n");
  const std::string forgedV2 =
      "\"ZelkHandover2||-||[DLL0]\r\nSource=Local\r\nModule=" + Intruder() + "\r\nFunc=Intruder\"";
  const std::string values[] = {
      "DEFERREDBINARY=x",
      "\"DEFERREDBINARY=ZelkHandover1|" + forged + "|" + std::string(64, '0') + "|\"",
      "DEFERREDBINARY=" + forgedV2,
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    PackageRun run("e2e_tamper.msi");
    auto redirect = [](const PackageRun& r) {
      ASSERT_TRUE(WritePrivateProfileStringA("DLL0", "Source", "Local", StagedPath(r).c_str()));
      ASSERT_TRUE(WritePrivateProfileStringA("DLL0", "Module", Intruder().c_str(), StagedPath(r).c_str()));
    };
    EXPECT_EQ(InstallTampered(run, redirect, value), 0u) << run.Log();
    EXPECT_THAT(run.Journal(), Not(Contains(Field(&PackageRun::Call::function, "Intruder"))));
    ExpectThePackagesCalls(run);
    EXPECT_THAT(run.Log(), HasSubstr("property DEFERREDBINARY has a value that the package does not give it"));
  }
}

// A set-property action after start-up replaces the record: the action fails, loads nothing,
// and its log says how to mend the package.
TEST(TamperedInScriptAction, ARecordReplacedAfterStartupFailsTheAction) {
  PackageRun run("e2e_tamper_late_set.msi");
  EXPECT_EQ(run.Install(), kInstallFailure);
  EXPECT_THAT(run.Journal(), IsEmpty());
  EXPECT_THAT(run.Log(), HasSubstr("DLL0: CustomActionData holds no hand-over record from start-up: a custom action "
                                   "set the action's property after ZelkStartup"));
  EXPECT_THAT(run.Log(), HasSubstr("sequence it before ZelkStartup"));
}

TEST(TamperedInScriptAction, NothingTheSecondProcessPutInPlaceIsLoaded) {
  const Tampering cases[] = {
      {"module copy swapped",
       [](const PackageRun& run) {
         ASSERT_FALSE(CopyPath(run).empty());
         ASSERT_TRUE(CopyFileA(Intruder().c_str(), CopyPath(run).c_str(), FALSE));
       },
       "DLL0", "zelk_e2e.dll"},
      {"module copy deleted",
       [](const PackageRun& run) {
         ASSERT_FALSE(CopyPath(run).empty());
         ASSERT_TRUE(DeleteFileA(CopyPath(run).c_str()));
       },
       "DLL0", "zelk_e2e.dll"},
      {"the copy's folder renamed, a folder of its own put under the old name",
       [](const PackageRun& run) {
         const std::string folder = WithoutSlash(run.TempFolder()), copy = CopyPath(run);
         ASSERT_FALSE(copy.empty());
         ASSERT_TRUE(MoveFileA(folder.c_str(), (folder + "-moved").c_str()));
         ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
         // All as it was (the installer keeps its own files there too), but a module of its own.
         for (const std::string& name : ListFiles(folder + "-moved\\"))
           ASSERT_TRUE(CopyFileA((folder + "-moved\\" + name).c_str(), (folder + "\\" + name).c_str(), TRUE)) << name;
         ASSERT_TRUE(CopyFileA(Intruder().c_str(), copy.c_str(), FALSE));
       },
       "DLL0", "zelk_e2e.dll"},
      // Open for deleting, with every kind of sharing, before the action can hold it: the
      // folder could be renamed once the copy is checked, so the action must not load it.
      {"the copy's folder held open for deleting",
       [](const PackageRun& run) {
         g_heldFolder = CreateFileA(WithoutSlash(run.TempFolder()).c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
         ASSERT_NE(g_heldFolder, INVALID_HANDLE_VALUE);
       },
       "DLL0", "zelk_e2e.dll"},
  };
  for (const Tampering& c : cases) {
    SCOPED_TRACE(c.what);
    PackageRun run("e2e_tamper.msi");
    EXPECT_EQ(InstallTampered(run, c.act), kInstallFailure);
    if (g_heldFolder != INVALID_HANDLE_VALUE) CloseHandle(g_heldFolder);
    g_heldFolder = INVALID_HANDLE_VALUE;
    auto journal = run.Journal();
    EXPECT_THAT(journal, Not(Contains(Field(&PackageRun::Call::function, "Intruder"))));
    EXPECT_THAT(journal, Not(Contains(Field(&PackageRun::Call::function, "RecordText"))));
    auto failures = LoggedFailures(run.Log());
    ASSERT_THAT(failures, SizeIs(1)) << run.Log();
    EXPECT_EQ(failures[0].first, c.failingExport);
    EXPECT_THAT(failures[0].second, HasSubstr(c.item));
    EXPECT_THAT(run.Log(), HasSubstr("nothing is loaded"));
  }
}

// The second process acts inside the action, once the copy has passed its check and before it
// is loaded: it moves away the copy's own folder or the one above it and puts a folder of its
// own with its module under the old name. The action must load the copy it checked, or fail.
TEST(TamperedInScriptAction, NoFolderOfTheCheckedCopyCanBeSwappedBeforeItIsLoaded) {
  for (int levelsUp : {0, 1}) {
    SCOPED_TRACE(levelsUp == 0 ? "the copy's own folder" : "the folder above it");
    PackageRun run("e2e_tamper.msi");
    const std::string copyFolder = WithoutSlash(run.TempFolder());
    const std::string target = levelsUp == 0 ? copyFolder : WithoutSlash(FolderOf(copyFolder));
    const std::string moved = target + "-moved";
    bool checked = false, renamed = false, planted = false;
    DWORD result = run.InstallHere([&](const std::string& line) {
      if (checked || line.find("is the one that start-up made") == std::string::npos) return;
      checked = true;
      renamed = MoveFileA(target.c_str(), moved.c_str());
      if (!renamed) return;
      planted = CreateDirectoryA(target.c_str(), nullptr) &&
                (levelsUp == 0 || CreateDirectoryA(copyFolder.c_str(), nullptr)) &&
                CopyFileA(Intruder().c_str(), (run.TempFolder() + "zelk_e2e.dll").c_str(), TRUE);
    });
    // What ran after a rename wrote its journal into the planted folders.
    std::string plantedJournal;
    if (renamed) {
      plantedJournal = FileExists(target + "\\journal.txt") ? ReadFileBytes(target + "\\journal.txt") : "";
      RemoveTree(target + "\\");
      EXPECT_TRUE(MoveFileA(moved.c_str(), target.c_str()));
    }
    ASSERT_TRUE(checked) << "the action never reached its check of the copy\n" << run.Log();
    EXPECT_FALSE(renamed && !planted) << "the rename worked but nothing could be planted";
    auto journal = run.Journal();
    EXPECT_THAT(journal, Not(Contains(Field(&PackageRun::Call::function, "Intruder"))));
    EXPECT_THAT(plantedJournal, Not(HasSubstr("Intruder")));
    if (result == kInstallFailure) {
      auto failures = LoggedFailures(run.Log());
      ASSERT_THAT(failures, SizeIs(1)) << run.Log();
      EXPECT_THAT(failures[0], Pair("DLL0", HasSubstr("zelk_e2e.dll")));
    } else {
      EXPECT_EQ(result, 0u) << run.Log();
      ASSERT_THAT(journal, Not(testing::IsEmpty()));
      EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
      EXPECT_EQ(journal[0].modulePath, run.TempFolder() + "zelk_e2e.dll");
    }
  }
}

TEST(TamperedInScriptAction, UntouchedFilesPassTheCheck) {
  PackageRun run("e2e_tamper.msi");
  EXPECT_EQ(InstallTampered(run, [](const PackageRun&) {}), 0u);
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2));
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
  EXPECT_EQ(journal[1].function + " " + journal[1].received, "RecordText \"local\"");
  EXPECT_THAT(run.Log(), HasSubstr("is the one that start-up made"));
}

// A second process plants files beforehand under the names that start-up will use, the
// staged file's and the module copy's, as links to files of its own: were they reused, what
// start-up writes would land in files that the planter owns and can change later. Start-up
// makes new files instead; the planter's files keep what it wrote.
TEST(TamperedInScriptAction, FilesPlantedUnderForeseeableNamesAreNotReused) {
  PackageRun run("e2e_tamper.msi");
  const std::string own = FolderOf(run.TempFolder().substr(0, run.TempFolder().size() - 1));
  const struct {
    std::string planted, target;
  } plants[] = {{StagedPath(run), own + "planted-staged.ini"},
                {run.TempFolder() + "zelk_e2e.dll", own + "planted.dll"}};
  for (const auto& p : plants) {
    WriteFileBytes(p.target, "the planter's own bytes");
    ASSERT_TRUE(CreateHardLinkA(p.planted.c_str(), p.target.c_str(), nullptr)) << p.planted;
  }
  std::string copyDuringScript;
  EXPECT_EQ(InstallTampered(run, [&](const PackageRun& r) { copyDuringScript = CopyPath(r); }), 0u);
  EXPECT_EQ(copyDuringScript, run.TempFolder() + "zelk_e2e.dll");
  for (const auto& p : plants)
    EXPECT_TRUE(ReadFileBytes(p.target) == "the planter's own bytes") << p.planted << " was written through";
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2));
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
  EXPECT_EQ(journal[0].modulePath, run.TempFolder() + "zelk_e2e.dll");
}

TEST(TamperedInScriptAction, PackageThatSetsTheActionsPropertyKeepsItsData) {
  PackageRun run("e2e_tamper_authored.msi");
  EXPECT_EQ(run.Install(), 0u);
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(4)) << run.Log();
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "RecordText \"the author's own data\"");
  EXPECT_EQ(journal[1].function + " " + journal[1].received, "AddNumbers 1234567 1");
  // Set-property actions of types 2099 and 307: the base bits make them one.
  EXPECT_EQ(journal[2].function + " " + journal[2].received, "RecordText \"set by an action\"");
  EXPECT_EQ(journal[3].function + " " + journal[3].received, "RecordText \"set by a first-sequence action\"");
  for (const char* property : {"AuthoredDeferred", "AuthoredSum", "ActionData", "FirstSequenceData"})
    EXPECT_THAT(run.Log(),
                HasSubstr(std::string("the package's own value of property ") + property + " travels in the record"));
  EXPECT_THAT(run.Log(), Not(HasSubstr("has a value that the package does not give it")));
  // The author's data may be a secret: the actions' own lines show asterisks for it, and for
  // what is read from it.
  EXPECT_THAT(run.Log(), HasSubstr("DLL0: Arg0: in STRING ********** from [CustomActionData]"));
  EXPECT_THAT(run.Log(), HasSubstr("DLL1: Arg0: in NUMBER ********** from [CustomActionData]"));
  EXPECT_THAT(run.Log(), HasSubstr("DLL1: AddNumbers returned **********"));
  std::istringstream lines(run.Log());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("DLL0: ") != std::string::npos) EXPECT_THAT(line, Not(HasSubstr("own data"))) << line;
    if (line.find("DLL1: ") != std::string::npos)
      for (const char* value : {"1234567", "1234568", "0012D687", "0012D688"})
        EXPECT_THAT(line, Not(HasSubstr(value))) << line;
  }
}

}  // namespace

namespace {

// Immediate actions of the session that ran start-up read its description from the session,
// where no other program reaches, not from the staged file: rewritten to name the intruder, the
// file steers nothing.
TEST(TamperedImmediateAction, TheStagedFileNoLongerSteersThem) {
  PackageRun run("e2e_tamper_immediate.msi");
  auto redirect = [](const PackageRun& r) {
    for (const char* section : {"DLL0", "DLL1"}) {
      ASSERT_TRUE(WritePrivateProfileStringA(section, "Source", "Local", StagedPath(r).c_str()));
      ASSERT_TRUE(WritePrivateProfileStringA(section, "Module", Intruder().c_str(), StagedPath(r).c_str()));
    }
  };
  EXPECT_EQ(InstallTampered(run, redirect), 0u) << run.Log();
  auto journal = run.Journal();
  EXPECT_THAT(journal, Not(Contains(Field(&PackageRun::Call::function, "Intruder"))));
  ASSERT_THAT(journal, SizeIs(2)) << run.Log();
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
  EXPECT_EQ(journal[1].function + " " + journal[1].received, "RecordText \"local\"");
  EXPECT_THAT(run.Log(), HasSubstr("DLL0: section DLL0 of start-up's description in the session"));
  EXPECT_THAT(run.Log(), HasSubstr("is the one that this action made"));
}

// A window of this process, as another program of the user would make one: it counts the
// debugger window's message (WM_USER + 5001) and declines it, so that no prompt follows.
class CountingWindow {
 public:
  CountingWindow() {
    // A thread of the system's own: the build's runtime (the win32 thread variant) has no
    // std::thread.
    thread_ = CreateThread(nullptr, 0, &Start, this, 0, nullptr);
    WaitForSingleObject(ready_, 10000);
  }
  ~CountingWindow() {
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (thread_) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    CloseHandle(ready_);
  }
  HWND Handle() const { return window_; }
  int Asked() const { return asked_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 5001) {
      ++reinterpret_cast<CountingWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA))->asked_;
      return 0;
    }
    if (message == WM_CLOSE) {
      DestroyWindow(window);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  static DWORD WINAPI Start(LPVOID self) {
    static_cast<CountingWindow*>(self)->Run();
    return 0;
  }
  void Run() {
    WNDCLASSA type = {};
    type.lpfnWndProc = &Procedure;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "ZelkTamperCountingWindow";
    RegisterClassA(&type);
    window_ = CreateWindowExA(0, type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(ready_);
    if (!window_) return;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  }

  HANDLE ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND window_ = nullptr;
  std::atomic<int> asked_{0};
  HANDLE thread_ = nullptr;
};

// The settings copy, rewritten after start-up to name a window of another program, steers no
// immediate action of start-up's session: they ask the window that the package's own
// settings give (here none), as actions of the script do.
TEST(TamperedImmediateAction, TheSettingsCopyNamesThemNoDebuggerWindow) {
  CountingWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  // A message to the window reaches it from another process of the prefix.
  DWORD_PTR answer = 1;
  ASSERT_NE(SendMessageTimeoutA(window.Handle(), WM_USER + 5001, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
  ASSERT_EQ(window.Asked(), 1);
  PackageRun run("e2e_tamper_immediate.msi");
  auto retarget = [&window](const PackageRun& r) {
    const std::string settings = ParseIniText(ReadFileBytes(StagedPath(r)))["MsiDebugger"]["VNMsiDbgINI"];
    ASSERT_FALSE(settings.empty());
    WriteFileBytes(settings, "[Debugger Global]\r\nDbgWnd=" +
                                 std::to_string(static_cast<long long>(reinterpret_cast<LONG_PTR>(window.Handle()))) +
                                 "\r\n");
  };
  EXPECT_EQ(InstallTampered(run, retarget), 0u) << run.Log();
  EXPECT_EQ(window.Asked(), 1) << run.Log();
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2)) << run.Log();
  EXPECT_THAT(run.Log(), HasSubstr("DLL1: section DLL1 of start-up's description in the session"));
}

}  // namespace

namespace {

// An immediate action sequenced after clean-up: another process wrote a section of its own
// into the staged file and holds the file open without delete sharing, so that clean-up cannot
// delete it. The action must fail without reading it, as it does after a clean-up that deleted
// the file, and its log says to sequence it before clean-up.
TEST(TamperedImmediateAction, AfterCleanupNothingIsRead) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "the staged file rewritten and held" : "the staged file deleted");
    PackageRun run("e2e_after_cleanup.msi");
    HANDLE holder = INVALID_HANDLE_VALUE;
    auto plant = [&](const PackageRun& r) {
      if (!held) return;
      // The last block of a repeated section is the one an action reads.
      WriteFileBytes(StagedPath(r), ReadFileBytes(StagedPath(r)) +
                                        "\r\n[DLL0]\r\nSource=Local\r\nModule=" + Intruder() +
                                        "\r\nFunc=AddNumbers\r\nArg0=in, 2, NUMBER\r\nArg1=in, 3, NUMBER\r\n");
      // Readers may open it beside this handle; a deleter may not.
      holder = CreateFileA(StagedPath(r).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    };
    EXPECT_EQ(InstallTampered(run, plant), 0u) << run.Log();
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    const std::string log = run.Log();
    EXPECT_THAT(run.Journal(), IsEmpty()) << log;
    if (held) EXPECT_THAT(log, HasSubstr("ZelkCleanup: could not delete " + StagedPath(run)));
    EXPECT_THAT(log, HasSubstr("DLL0: ZelkCleanup has run in this session: start-up's description and copies are "
                               "gone, and the staged file is not read; sequence DLL0 before ZelkCleanup"));
    auto failures = LoggedFailures(log);
    ASSERT_THAT(failures, SizeIs(1)) << log;
    EXPECT_THAT(failures[0], Pair("DLL0", HasSubstr("ZelkCleanup has run: sequence DLL0 before ZelkCleanup")));
    EXPECT_THAT(log, Not(HasSubstr("DLL0: section DLL0 of")));
    DeleteFileA(StagedPath(run).c_str());
  }
}

}  // namespace
