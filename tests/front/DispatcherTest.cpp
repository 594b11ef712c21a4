#include <gmock/gmock.h>

#include <string>

#include "base/ModuleState.h"
#include "front/ActionExport.h"
#include "front/Dispatcher.h"
#include "installer/LeftBehindCopies.h"
#include "stage/HandoverRecord.h"
#include "stage/SessionDescription.h"
#include "support/FakeInvokePlatform.h"
#include "support/ForwardingFileSystem.h"
#include "support/ForwardingInstaller.h"
#include "support/HandoverRecordText.h"
#include "support/RecordingWindowing.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::ElementsAre;
using testing::Eq;
using testing::IsEmpty;

const std::string kModule = FixturePath("zelk_front_module.dll");

// The body must be whole lines ending in \r\n, because another section may be appended straight
// after it, as the export test does with dll255 and DLL1000.
std::string LocalSection(const std::string& body, const std::string& section = "DLL1") {
  return "[" + section + "]\r\nModule=" + kModule + "\r\nSource=Local\r\n" + body;
}

class Dispatcher : public testing::Test {
 protected:
  // Cleared before and after: a flag left set by one test would suppress the boxes that the next
  // one expects.
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override { ResetSilentForTests(); }

  // Runs one action on a staged file with the given content; the boxes it would show are
  // kept in windowing.
  UINT Run(const std::string& staged, const char* section = "DLL1") {
    // A named local, so that the staged file's fixture lives until DispatchAction has returned.
    StagedFileFixture file(session.Handle(), staged);
    return DispatchAction(session.Handle(), section);
  }
  // Keeps the order of the boxes, so a comparison with ElementsAre checks their number and
  // sequence as well as their texts.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : windowing.boxes) texts.push_back(box.text);
    return texts;
  }

  // Shared by all the cases of one test. The properties therefore carry different numbers (R1, R2
  // and so on), so that a value left by one case cannot satisfy another.
  TestSession session{"front.msi"};
  RecordingWindowing windowing;
};

struct CallCase {
  const char* name;
  std::string body;
  // What the action returns, not what the function returns: Fill returns 1 and the action gives 0,
  // Zero returns 0 and the action gives 1603.
  UINT result;
  std::vector<std::pair<const char*, const char*>> properties;
};

TEST_F(Dispatcher, CallsTheFunctionAndWritesResultsBack) {
  const CallCase cases[] = {
      {"numbers from a property and a literal",
       "Func=Sum2\r\nReturn=[R1], NUMBER\r\nArg0=in, [SIX], NUMBER\r\nArg1=in, 0x10, NUMBER\r\n",
       0,
       {{"R1", "22"}}},
      {"out string and out pointer",
       "Func=Fill\r\nReturn=[R2], NUMBER\r\nArg0=out, [T2], STRING\r\nArg1=out, [C2], POINTER\r\n",
       0,
       {{"R2", "1"}, {"T2", "filled"}, {"C2", "-1"}}},
      {"a text that lives in the module, which is released after the call",
       "Func=Greeting\r\nReturn=[G3], STRING\r\n",
       0,
       {{"G3", "hello from the module"}}},
      {"zero fails the action but is still written back", "Func=Zero\r\nReturn=[R4], NUMBER\r\n", 1603, {{"R4", "0"}}},
      {"arguments end at the first missing number",
       "Func=Sum2\r\nReturn=[R5], NUMBER\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n"
       "Arg3=in, 100, NUMBER\r\n",
       0,
       {{"R5", "3"}}},
  };
  for (const CallCase& c : cases) {
    EXPECT_THAT(Run(LocalSection(c.body)), Eq(c.result)) << c.name;
    for (const auto& property : c.properties)
      EXPECT_THAT(session.Property(property.first), Eq(property.second)) << c.name;
  }
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

struct FailureCase {
  const char* name;
  std::string staged;
  std::string message;
};

TEST_F(Dispatcher, EveryFailureShowsItsMessageAndFailsTheAction) {
  const FailureCase cases[] = {
      {"no section for the action", "[DLL2]\r\nSource=Local\r\n", "Unknown source ''."},
      {"unknown source kind", "[DLL1]\r\nSource=Foo, x\r\n", "Unknown source 'Foo'."},
      {"module that cannot be loaded", "[DLL1]\r\nSource=Local\r\nModule=Z:\\no\\such.dll\r\nFunc=F\r\n",
       "File 'Z:\\no\\such.dll' can not be found. Make sure the file is on target system or installed "
       "already."},
      {"export missing (names are case-sensitive)", LocalSection("Func=sum2\r\n"),
       "Can not find the entry point of function 'sum2', make sure it is exported."},
      {"fault inside the function", LocalSection("Func=WriteNull\r\n"), "The DLL being called encountered a problem. "},
      {"too few words for a stdcall function", LocalSection("Func=Sum2\r\nArg0=\r\nArg1=in, 1, NUMBER\r\n"),
       "The DLL call 'Sum2' caused a corrupted stack, make sure you have correct number of parameters "
       "and the function uses standard calling convention."},
      {"return that is no property", LocalSection("Func=Zero\r\nReturn=VOID\r\n"),
       "Return value 'VOID' is not a MSI property."},
      {"unknown direction", LocalSection("Func=Zero\r\nArg0=IN, 5, NUMBER\r\n"),
       "Unrecogonizable token 'IN' in DLL_.ini file."},
      {"out on a literal", LocalSection("Func=Zero\r\nArg0=out, 5, STRING\r\n"),
       "Argument '5' has an \"out\" direction, but it is not a property."},
      {"a property that cannot be set, after the call",
       LocalSection("Func=Sum2\r\nReturn=[], NUMBER\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n"),
       "Failed to set the value of property ''."},
  };
  for (const FailureCase& c : cases) {
    // On x64 the caller removes the words; the x64 stack test has tables of its own.
    if (sizeof(void*) == 8 && c.message.find("corrupted stack") != std::string::npos) continue;
    windowing.boxes.clear();
    EXPECT_THAT(Run(c.staged), Eq(1603u)) << c.name;
    EXPECT_THAT(BoxTexts(), ElementsAre(c.message)) << c.name;
    if (!windowing.boxes.empty()) EXPECT_THAT(windowing.boxes[0].caption, Eq("Varnel DLL Custom Action"));
  }
}

// Silent is compared with "Yes" exactly, after the reader has trimmed the line's end; each
// value runs in an action of its own, on a flag left clear by the one before.
TEST_F(Dispatcher, SilentIsExactlyYes) {
  const struct {
    const char* line;
    bool silences;
  } cases[] = {
      {"Silent=Yes", true},
      {"Silent=Yes \t", true},  // the reader trims blanks at the end of a line
      {"SILENT=Yes", true},     // key names ignore letter case, the value does not
      {"Silent=yes", false},
      {"Silent=YES", false},
      {"Silent= Yes", false},  // a blank after "=" belongs to the
                               // value
      {"Silent=Yes ;", false},
      {"Silent=Yes No", false},
      {"Silent=Yesterday", false},
      {"Silent=Ye", false},
      {"Silent=Y", false},
      {"Silent=No", false},
      {"Silent=", false},
      {"Silent=\"Yes\"", false},
  };
  for (const auto& c : cases) {
    ResetSilentForTests();
    windowing.boxes.clear();
    EXPECT_THAT(Run(std::string("[DLL1]\r\nSource=Foo\r\n") + c.line + "\r\n"), Eq(1603u)) << c.line;
    EXPECT_THAT(IsSilent(), Eq(c.silences)) << c.line;
    EXPECT_THAT(windowing.boxes.size(), Eq(c.silences ? 0u : 1u)) << c.line;
  }
}

TEST_F(Dispatcher, SilentStaysSetForLaterActions) {
  EXPECT_THAT(Run("[DLL1]\r\nSource=Foo\r\nSilent=Yes\r\n"), Eq(1603u));
  EXPECT_THAT(Run("[DLL1]\r\nSource=Bar\r\n"), Eq(1603u));
  // Neither a missing Silent line nor Silent=No clears a flag that an earlier action in the
  // process has set.
  EXPECT_THAT(Run("[DLL1]\r\nSource=Bar\r\nSilent=No\r\n"), Eq(1603u));
  EXPECT_THAT(windowing.boxes, IsEmpty());
  EXPECT_TRUE(IsSilent());
}

TEST_F(Dispatcher, ExportReadsTheSectionOfItsNumberInAnyCase) {
  StagedFileFixture file(session.Handle(), LocalSection("Func=Sum2\r\nReturn=[R255], NUMBER\r\nArg0=in, 200, NUMBER\r\n"
                                                        "Arg1=in, 55, NUMBER\r\n",
                                                        "dll255") +
                                               LocalSection("Func=Zero\r\n", "DLL1000"));
  EXPECT_THAT(RunActionExport(255, session.Handle()), Eq(0u));
  EXPECT_THAT(session.Property("R255"), Eq("255"));
  EXPECT_THAT(RunActionExport(1000, session.Handle()), Eq(1603u));
  EXPECT_THAT(RunActionExport(0, session.Handle()), Eq(1603u));
  EXPECT_THAT(BoxTexts(), ElementsAre("Unknown source ''."));
}

// An action of the installation script reads its section from start-up's hand-over record
// in CustomActionData, and writes nothing back.
std::string RecordOf(const std::string& description) { return HandoverRecordText(description); }

// Rollback actions too: the installer answers "scheduled" only for deferred ones.
TEST_F(Dispatcher, ActionFromTheInstallationScriptWritesNothingBack) {
  const std::string sections[] = {
      LocalSection("Func=Fill\r\nReturn=[R6], NUMBER\r\nArg0=out, [T6], STRING\r\nArg1=out, [C6], POINTER\r\n"),
      LocalSection("Func=Zero\r\nReturn=[R7], NUMBER\r\n")};
  const UINT results[] = {0, 1603};
  for (bool rollback : {false, true}) {
    ForwardingInstaller installer;
    installer.scheduled = !rollback;
    installer.rollback = rollback;
    for (int i = 0; i < 2; ++i) {
      ASSERT_THAT(MsiSetPropertyA(session.Handle(), "CustomActionData", RecordOf(sections[i]).c_str()), Eq(0u));
      EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(results[i])) << i << " rollback " << rollback;
      EXPECT_THAT(installer.infoMessages,
                  testing::Contains("DLL1: source Local: module " + kModule + " (run from the installation script)"))
          << i << " rollback " << rollback;
    }
  }
  MsiSetPropertyA(session.Handle(), "CustomActionData", "");
  for (const char* name : {"R6", "T6", "C6", "R7"}) EXPECT_THAT(session.Property(name), Eq("")) << name;
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

TEST_F(Dispatcher, ImmediateActionIgnoresAHandOverRecordLeftInTheSession) {
  // Under Wine an immediate action after InstallFinalize still sees the CustomActionData of
  // the last in-script action: another section's record.
  StagedFileFixture file(session.Handle(), LocalSection("Func=Sum2\r\nReturn=[R9], NUMBER\r\nArg0=in, 4, NUMBER\r\n"
                                                        "Arg1=in, 5, NUMBER\r\n"));
  const std::string record = RecordOf(LocalSection("Func=Zero\r\nReturn=[R9], NUMBER\r\n"));
  ASSERT_THAT(MsiSetPropertyA(session.Handle(), "CustomActionData", record.c_str()),
              Eq(static_cast<UINT>(ERROR_SUCCESS)));
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u));
  EXPECT_THAT(session.Property("R9"), Eq("9"));
  // From the installation script the record is the description, whatever the staged file says.
  ForwardingInstaller installer;
  installer.scheduled = true;
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(1603u));
  // Without a record, it fails before it reads anything.
  MsiSetPropertyA(session.Handle(), "CustomActionData", "");
  EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(1603u));
  EXPECT_THAT(session.Property("R9"), Eq("9"));
}

// The debugger window that the settings copy names (a file of the user's temporary folder)
// never reaches an action of the script: only the setting that its record carries from the
// package does.
TEST_F(Dispatcher, AnActionOfTheScriptAsksOnlyTheDebuggerWindowOfItsRecord) {
  ScratchFolder scratch;
  const std::string settings = scratch.File("settings.ini");
  WriteFileBytes(settings, "[Debugger Global]\r\nDbgWnd=4242\r\n");
  const std::string section = LocalSection("Func=Sum2\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n");
  StagedFileFixture file(session.Handle(), section + "[MsiDebugger]\r\nVNMsiDbgINI=" + settings + "\r\n");
  const HWND copyWindow = reinterpret_cast<HWND>(4242), packageWindow = reinterpret_cast<HWND>(4343);

  EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u));
  EXPECT_THAT(windowing.messagedWindows, ElementsAre(copyWindow));

  ForwardingInstaller installer;
  installer.scheduled = true;
  const struct {
    std::string record;
    std::vector<HWND> asked;
  } cases[] = {{RecordOf(section), {}}, {RecordOf(section + "[Debugger Global]\r\nDbgWnd=4343\r\n"), {packageWindow}}};
  for (const auto& c : cases) {
    windowing.messagedWindows.clear();
    MsiSetPropertyA(session.Handle(), "CustomActionData", c.record.c_str());
    EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u));
    EXPECT_THAT(windowing.messagedWindows, testing::ElementsAreArray(c.asked));
  }
  MsiSetPropertyA(session.Handle(), "CustomActionData", "");
}

// In the session of start-up an immediate action takes the window setting that start-up's
// description carries from the package, as an action of the script takes its record's: the
// settings copy, rewritten by another program to name a window of its own, is not read.
TEST_F(Dispatcher, AnImmediateActionAsksOnlyTheDebuggerWindowOfStartupsDescription) {
  ScratchFolder scratch;
  const std::string settings = scratch.File("settings.ini");
  WriteFileBytes(settings, "[Debugger Global]\r\nDbgWnd=4242\r\n");
  const std::string section = LocalSection("Func=Sum2\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n") +
                              "[MsiDebugger]\r\nVNMsiDbgINI=" + settings + "\r\n";
  StagedFileFixture file(session.Handle(), section);
  const HWND packageWindow = reinterpret_cast<HWND>(4343);
  const struct {
    const char* name;
    std::string description;
    std::vector<HWND> asked;
  } cases[] = {
      {"the package has no settings row", section, {}},
      {"the package's row names a window", section + "[Debugger Global]\r\nDbgWnd=4343\r\n", {packageWindow}},
  };
  for (const auto& c : cases) {
    windowing.messagedWindows.clear();
    session.SetProperty(kSessionDescriptionProperty, FormatSessionDescription(c.description).c_str());
    EXPECT_THAT(DispatchAction(session.Handle(), "DLL1"), Eq(0u)) << c.name;
    EXPECT_THAT(windowing.messagedWindows, testing::ElementsAreArray(c.asked)) << c.name;
  }
  session.SetProperty(kSessionDescriptionProperty, "");
}

// Records the unique files made in the temporary folder, to see that they go again.
class UniqueFileRecorder final : public ForwardingFileSystem {
 public:
  std::vector<std::string> made;

  UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
    // Forwarded first, because the call fills the path buffer. A result of 0 means that no file
    // was made, so nothing is recorded then.
    UINT answer = ForwardingFileSystem::CreateUniqueFile(folder, prefix, path);
    if (answer) made.push_back(path);
    return answer;
  }
};

TEST_F(Dispatcher, BinaryModuleIsCopiedForTheActionAndRemovedAfterIt) {
  UniqueFileRecorder files;
  const std::string binary = "[DLL1]\r\nSource=Binary, FrontModule\r\n";
  EXPECT_THAT(Run(binary + "Func=Sum2\r\nReturn=[R8], NUMBER\r\nArg0=in, [SEVEN], NUMBER\r\n"
                           "Arg1=in, [SIX], NUMBER\r\n"),
              Eq(0u));
  EXPECT_THAT(session.Property("R8"), Eq("13"));
  // A copy whose module faulted stays loaded with it, so the copy stays, listed for later.
  EXPECT_THAT(Run(binary + "Func=WriteNull\r\n"), Eq(1603u));
  // The temporary file is made before the row is looked up, so this failing run also adds an entry
  // to the recorder, the third.
  EXPECT_THAT(Run("[DLL1]\r\nSource=Binary, NoSuchRow\r\n"), Eq(1603u));
  EXPECT_THAT(BoxTexts(), ElementsAre("The DLL being called encountered a problem. ",
                                      "Failed to extract file 'NoSuchRow' from the binary table."));
  ASSERT_THAT(files.made.size(), Eq(3u));
  EXPECT_FALSE(FileExists(files.made[0]));
  EXPECT_FALSE(FileExists(files.made[2]));
  // GetModuleHandleA adds no reference, so the FreeLibrary below gives up the one that the faulted
  // action kept.
  HMODULE kept = GetModuleHandleA(files.made[1].c_str());
  ASSERT_NE(kept, nullptr) << "the faulted module was released";
  EXPECT_TRUE(FileExists(files.made[1]));
  // Has to come before the deletion, since Windows does not delete the file of a module that is
  // still loaded.
  FreeLibrary(kept);
  DeleteLeftBehindCopies();
  EXPECT_FALSE(FileExists(files.made[1]));
}

// Another process may put files beside a temporary copy: the modules it needs are not
// looked for in its folder. A module the package installed or names by path brings its own.
// Another program that replaces the copy between its writing and its loading: the action
// holds the copy before the loader opens it and finds it is not what it wrote.
TEST_F(Dispatcher, ABinaryCopyChangedBeforeItIsLoadedFailsTheAction) {
  class SwapsTheCopy final : public ForwardingFileSystem {
   public:
    std::string made;
    UINT CreateUniqueFile(const char* folder, const char* prefix, char* path) override {
      UINT answer = ForwardingFileSystem::CreateUniqueFile(folder, prefix, path);
      if (answer) made = path;
      return answer;
    }
    HANDLE OpenForReading(const char* path) override {
      if (!made.empty() && _stricmp(path, made.c_str()) == 0)
        CopyFileA(FixturePath("zelk_arith.dll").c_str(), path, FALSE);
      return ForwardingFileSystem::OpenForReading(path);
    }
  } files;
  EXPECT_THAT(Run("[DLL1]\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\nReturn=[R10], NUMBER\r\n"
                  "Arg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n"),
              Eq(1603u));
  EXPECT_THAT(session.Property("R10"), Eq(""));
  ASSERT_FALSE(files.made.empty());
  EXPECT_THAT(BoxTexts(), ElementsAre("The DLL being called encountered a problem. " + files.made));
  EXPECT_THAT(GetModuleHandleA(files.made.c_str()), Eq(nullptr));
  EXPECT_FALSE(FileExists(files.made));
}

// Another process may put files beside a temporary copy: the modules it needs are not
// looked for in its folder. A module the package installed or names by path brings its own.
TEST_F(Dispatcher, TemporaryCopiesAreLoadedWithoutTheirFolder) {
  struct Case {
    std::string section;
    // The search mode that the loader must be asked for: the module's own folder counts for a
    // Local module, but not for the two kinds that run from a temporary copy.
    DependencySearch search;
  };
  const Case cases[] = {
      {LocalSection("Func=Sum2\r\n"), DependencySearch::WithModuleFolder},
      {"[DLL1]\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n", DependencySearch::SystemAndApplication},
      {"[DLL1]\r\nSource=BinaryDefered," + kModule + "\r\nFunc=Sum2\r\n", DependencySearch::SystemAndApplication},
  };
  for (const Case& c : cases) {
    // Made anew for every case, so the list of searches starts empty and ElementsAre also proves
    // that there was exactly one load.
    FakeInvokePlatform loader;
    EXPECT_THAT(Run(c.section), Eq(1603u)) << c.section;
    EXPECT_THAT(loader.searches, ElementsAre(c.search)) << c.section;
  }
}

}  // namespace
