#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/ActionLog.h"
#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "stage/Startup.h"
#include "support/ByWordWidth.h"
#include "support/FakeInvokePlatform.h"
#include "support/ForwardingInstaller.h"
#include "support/HandoverRecordText.h"
#include "support/RecordingWindowing.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using testing::Eq;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string kModule = FixturePath("zelk_front_module.dll");

class ActionLogLines : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override { ResetSilentForTests(); }

  std::vector<std::string> RunAction(const std::string& staged, const char* section = "DLL1") {
    StagedFileFixture file(session.Handle(), staged);
    installer.infoMessages.clear();
    DispatchAction(session.Handle(), section);
    return installer.infoMessages;
  }

  TestSession session{"front.msi"};
  ForwardingInstaller installer;
  RecordingWindowing windowing;
};

TEST_F(ActionLogLines, SuccessfulActionTellsItsStory) {
  auto lines = RunAction("[DLL1]\r\nModule=" + kModule +
                         "\r\nSource=Local\r\nFunc=Sum2\r\nReturn=[R], NUMBER\r\n"
                         "Arg0=in, [SIX], NUMBER\r\nArg1=in, 0x10, NUMBER\r\n");
  EXPECT_THAT(lines, Each(StartsWith("DLL1: ")));
  EXPECT_THAT(lines, Contains(AllOf(HasSubstr("section DLL1 of "), HasSubstr("DLL_{3F7E2B10"))));
  EXPECT_THAT(lines, Contains("DLL1: source Local: module " + kModule));
  EXPECT_THAT(lines, Contains("DLL1: function Sum2"));
  // Words in hex have as many digits as the build's words.
  EXPECT_THAT(lines, Contains(ByWordWidth<std::string>("DLL1: Arg0: in NUMBER 6 (0x00000006) from [SIX]",
                                                       "DLL1: Arg0: in NUMBER 6 (0x0000000000000006) from [SIX]")));
  EXPECT_THAT(lines, Contains(ByWordWidth<std::string>("DLL1: Arg1: in NUMBER 16 (0x00000010) from 0x10",
                                                       "DLL1: Arg1: in NUMBER 16 (0x0000000000000010) from 0x10")));
  // A NUMBER result is a 32-bit value at either width.
  EXPECT_THAT(lines, Contains("DLL1: Sum2 returned 22 (0x00000016)"));
  EXPECT_THAT(lines, Contains("DLL1: property R = \"22\""));
  EXPECT_THAT(lines, Contains("DLL1: result 0"));
}

TEST_F(ActionLogLines, TextsAndCellsAreShownAsPushedAndCopiesAsMade) {
  auto lines = RunAction(
      "[DLL1]\r\nSource=Binary, FrontModule\r\nFunc=Fill\r\n"
      "Arg0=inout, [WORD], STRING\r\nArg1=inout, [SEVEN], POINTER\r\n");
  EXPECT_THAT(lines, Contains("DLL1: Arg0: inout STRING \"Zelk\" from [WORD]"));
  EXPECT_THAT(lines,
              Contains(ByWordWidth<std::string>("DLL1: Arg1: inout POINTER cell 7 (0x00000007) from [SEVEN]",
                                                "DLL1: Arg1: inout POINTER cell 7 (0x0000000000000007) from [SEVEN]")));
  EXPECT_THAT(lines, Contains(AllOf(StartsWith("DLL1: copied Binary row FrontModule to "), HasSubstr("_vn"))));
  EXPECT_THAT(lines, Contains(AllOf(StartsWith("DLL1: source Binary: module "), HasSubstr("_vn"))));
  EXPECT_THAT(lines, Contains(StartsWith("DLL1: deleted temporary copy ")));
  EXPECT_THAT(lines, Contains("DLL1: property WORD = \"filled\""));
  EXPECT_THAT(lines, Contains("DLL1: property SEVEN = \"-1\""));
}

// The message only names the module; the log gives the system's reason, here a module it
// needs that is nowhere to be found.
TEST_F(ActionLogLines, ModuleThatCannotLoadTellsTheSystemsReason) {
  const std::string needs = FixturePath("zelk_needs_dependency.dll");
  auto lines = RunAction("[DLL1]\r\nModule=" + needs + "\r\nSource=Local\r\nFunc=WithDependency\r\n");
  EXPECT_THAT(lines, Contains(AllOf(StartsWith("DLL1: cannot load module " + needs + ": system error 126 \""),
                                    EndsWith("\": the file is there, but the module that it imports, "
                                             "zelk_dependency.dll, was not found"))));
  auto missing = RunAction("[DLL1]\r\nModule=" + FixturePath("zelk_no_such_module.dll") +
                           "\r\nSource=Local\r\nFunc=WithDependency\r\n");
  EXPECT_THAT(missing, Contains(AllOf(StartsWith("DLL1: cannot load module " + FixturePath("zelk_no_such_module.dll") +
                                                 ": system error "),
                                      Not(HasSubstr("the file is")))));
}

TEST_F(ActionLogLines, HiddenPropertyValuesNeverReachTheLog) {
  auto lines = RunAction("[DLL1]\r\nModule=" + kModule +
                         "\r\nSource=Local\r\nFunc=Fill\r\nReturn=[SECRET], NUMBER\r\n"
                         "Arg0=inout, [SECRET], STRING\r\nArg1=in, [SECRET], POINTER\r\n");
  session.SetProperty("SECRET", "hunter2");
  auto failing = RunAction("[DLL1]\r\nModule=" + kModule +
                           "\r\nSource=Local\r\nFunc=Sum2\r\nArg0=in, [SECRET], NUMBER\r\n"
                           "Arg1=in, 1, NUMBER\r\nReturn=[SECRET], STRING\r\n");
  lines.insert(lines.end(), failing.begin(), failing.end());
  EXPECT_THAT(lines, Contains(HasSubstr("Arg0: inout STRING **********")));
  EXPECT_THAT(lines, Contains(HasSubstr("property SECRET = **********")));
  EXPECT_THAT(lines, Each(AllOf(Not(HasSubstr("hunter2")), Not(HasSubstr("filled")))));
}

// Actions of the installation script cannot read MsiHiddenProperties on Windows: the data
// the package hands them, and whatever comes of it, stays out of their log. An immediate
// action shows it as any other value.
TEST_F(ActionLogLines, ScriptActionsKeepTheirCustomActionDataOutOfTheLog) {
  const std::string fill = "[DLL1]\r\nModule=" + kModule +
                           "\r\nSource=Local\r\nFunc=Fill\r\nArg0=inout, [CustomActionData], STRING\r\n"
                           "Arg1=inout, [SEVEN], POINTER\r\n";
  const std::string sum = "[DLL1]\r\nModule=" + kModule +
                          "\r\nSource=Local\r\nFunc=Sum2\r\nArg0=in, [CustomActionData], NUMBER\r\n"
                          "Arg1=in, 1, NUMBER\r\nReturn=[CustomActionData], NUMBER\r\n";
  const struct {
    const char* mode;
    bool scheduled, rollback;
  } modes[] = {{"deferred", true, false}, {"rollback", false, true}, {"deferred rollback", true, true}};
  session.SetProperty("SEVEN", "7");
  for (const auto& m : modes) {
    installer.scheduled = m.scheduled;
    installer.rollback = m.rollback;
    session.SetProperty("CustomActionData", HandoverRecordText(fill, "4660").c_str());
    std::vector<std::string> lines = RunAction(fill);
    session.SetProperty("CustomActionData", HandoverRecordText(sum, "4660").c_str());
    std::vector<std::string> summed = RunAction(sum);
    lines.insert(lines.end(), summed.begin(), summed.end());
    EXPECT_THAT(lines, Contains("DLL1: Arg0: inout STRING ********** from [CustomActionData]")) << m.mode;
    EXPECT_THAT(lines, Contains("DLL1: Arg0: in NUMBER ********** from [CustomActionData]")) << m.mode;
    EXPECT_THAT(lines, Contains("DLL1: Sum2 returned **********")) << m.mode;
    for (const std::string& line : lines) {
      EXPECT_THAT(line, Not(HasSubstr("4660"))) << m.mode;
      EXPECT_THAT(line, Not(HasSubstr("4661"))) << m.mode;
      EXPECT_THAT(line, Not(HasSubstr("0x00001234"))) << m.mode;
    }
  }

  installer.scheduled = installer.rollback = false;
  session.SetProperty("CustomActionData", "4660");
  EXPECT_THAT(RunAction(fill), Contains("DLL1: Arg0: inout STRING \"4660\" from [CustomActionData]"));
  session.SetProperty("CustomActionData", "4660");  // Fill wrote its text back
  EXPECT_THAT(RunAction(sum), Contains("DLL1: Sum2 returned 4661 (0x00001235)"));
}

TEST_F(ActionLogLines, BinaryCopyFailureIsInformationWithItsReason) {
  auto lines = RunAction("[DLL1]\r\nSource=Binary, NoSuchRow\r\n");
  EXPECT_THAT(lines, Contains("DLL1: Failed to extract from the binary table: NoSuchRow (error 259) "
                              "Reason: no more items."));
  EXPECT_THAT(lines, Contains("DLL1: failed: Failed to extract file 'NoSuchRow' from the binary table."));
}

// A section that is not there: every entry reads as empty and the action fails on its source,
// as it always did (the box keeps its kind), but the log first says what is missing and where.
TEST_F(ActionLogLines, AMissingSectionIsNamedWithTheFileItWasLookedForIn) {
  auto lines = RunAction("[DLL1]\r\nSource=Local\r\n", "DLL2");
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const auto missing = std::find(lines.begin(), lines.end(), "DLL2: no section [DLL2] in " + staged);
  const auto failed = std::find(lines.begin(), lines.end(), "DLL2: failed: Unknown source ''.");
  EXPECT_NE(missing, lines.end()) << testing::PrintToString(lines);
  EXPECT_LT(missing, failed);
  EXPECT_THAT(windowing.boxes.size(), Eq(1u));
  // A section that is there says nothing of the kind.
  EXPECT_THAT(RunAction("[DLL1]\r\nSource=Local\r\n"), Not(Contains(HasSubstr("no section"))));
}

// A literal cut short by an apostrophe or a comma leaves the rest to be read as the type: the
// log line says that values cannot hold them; a type that is merely wrong says nothing of it.
TEST_F(ActionLogLines, ALiteralWithAnApostropheOrACommaSaysValuesCannotHoldThem) {
  const std::string says = "values cannot hold an apostrophe or a comma";
  const struct {
    const char* entry;
    const char* holds;  // nullptr: no such line
  } cases[] = {
      {"Arg0=in, 'O'Brien', STRING", "the entry holds an apostrophe"},
      {"Arg0=in, \"Acme, Inc.\", STRING", "the entry holds more commas than its pattern"},
      {"Arg0=in, \"a,b\", STRING, 64", "the entry holds more commas than its pattern"},
      {"Return=[R], 'x'", "the entry holds an apostrophe"},
      {"Arg0=in, 5, DWORD", nullptr},
      {"Arg0=in, \"text\", STRING, 64", nullptr},  // a buffer size's comma is the pattern's
  };
  for (const auto& c : cases) {
    auto lines = RunAction("[DLL1]\r\nModule=" + kModule + "\r\nSource=Local\r\nFunc=Sum2\r\n" + c.entry + "\r\n");
    const std::string value = std::string(c.entry).substr(std::string(c.entry).find('=') + 1);
    if (c.holds)
      EXPECT_THAT(lines, Contains(AllOf(StartsWith("DLL1: " + value + ": " + c.holds + ": "), HasSubstr(says))))
          << c.entry << testing::PrintToString(lines);
    else
      EXPECT_THAT(lines, Not(Contains(HasSubstr(says)))) << c.entry;
  }
}

// What follows the type is never read: the log says so, naming the entry's key, and the call
// goes on as before (a STRING of the default 1024 units for "STRING 4096").
TEST_F(ActionLogLines, TextAfterTheTypeIsSaidToBeUnread) {
  const std::string says = "after the type is not read";
  const struct {
    const char* entries;
    const char* line;  // nullptr: no such line
  } cases[] = {
      {"Arg0=in, 1, NUMBER\r\nArg1=out, [OUT], STRING 4096", "DLL1: Arg1: '4096' after the type is not read"},
      {"Arg0=in, 1, NUMBER ; one\r\nArg1=in, 2, NUMBER", "DLL1: Arg0: '; one' after the type is not read"},
      {"Return=[R], NUMBER void\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER",
       "DLL1: Return: 'void' after the type is not read"},
      {"Arg0=in, 1, NUMBER\r\nArg1=out, [OUT], STRING, 4096", nullptr},
      {"Arg0=in, 1, NUMBER   \r\nArg1=in, 2, NUMBER", nullptr},
  };
  for (const auto& c : cases) {
    auto lines = RunAction("[DLL1]\r\nModule=" + kModule + "\r\nSource=Local\r\nFunc=Sum2\r\n" + c.entries + "\r\n");
    if (c.line)
      EXPECT_THAT(lines, Contains(StartsWith(c.line))) << c.entries << testing::PrintToString(lines);
    else
      EXPECT_THAT(lines, Not(Contains(HasSubstr(says)))) << c.entries;
    EXPECT_THAT(lines, Not(Contains(HasSubstr("failed:")))) << c.entries << testing::PrintToString(lines);
  }
}

TEST_F(ActionLogLines, SilentFailureStillLeavesItsMessageInTheLog) {
  auto lines = RunAction("[DLL1]\r\nSilent=Yes\r\nSource=Foo [WORD]\r\n");
  EXPECT_THAT(lines, Contains("DLL1: failed: Unknown source 'Foo [WORD]'. (silent: no message box)"));
  EXPECT_THAT(lines, Contains("DLL1: result 1603"));
  EXPECT_TRUE(windowing.boxes.empty());
}

// Lines go to the installer several to a record, but never later than what may not come
// back: the function (which may end the process or never return) and a message box.
TEST_F(ActionLogLines, TheStoryUpToTheCallOrABoxIsInTheLogBeforeIt) {
  FakeInvokePlatform loader;
  const ModuleHandle module = reinterpret_cast<ModuleHandle>(0x10000000);
  loader.loadable[kModule] = module;
  loader.exports[{module, "Sum2"}] = reinterpret_cast<EntryAddress>(0x10001000);
  loader.outcome = CallOutcome{22, true};
  std::vector<std::string> beforeCall;
  loader.onCall = [&] { beforeCall = installer.infoMessages; };
  auto lines = RunAction("[DLL1]\r\nModule=" + kModule +
                         "\r\nSource=Local\r\nFunc=Sum2\r\nReturn=[R], NUMBER\r\n"
                         "Arg0=in, [SIX], NUMBER\r\nArg1=in, 0x10, NUMBER\r\n");
  EXPECT_THAT(beforeCall, Contains(HasSubstr("DLL1: section DLL1 of ")));
  EXPECT_THAT(beforeCall, Contains("DLL1: function Sum2"));
  EXPECT_THAT(beforeCall, Contains(StartsWith("DLL1: Arg1: in NUMBER 16 ")));
  EXPECT_THAT(beforeCall, Not(Contains(HasSubstr("returned"))));
  EXPECT_THAT(lines, Contains("DLL1: Sum2 returned 22 (0x00000016)"));
  EXPECT_THAT(lines, Contains("DLL1: property R = \"22\""));
  EXPECT_THAT(lines, Contains("DLL1: result 0"));
  // The story before the call in one record, the rest in another.
  EXPECT_THAT(installer.infoRecords, Eq(2u));

  std::vector<std::string> whileBoxShows;
  windowing.onBox = [&] { whileBoxShows = installer.infoMessages; };
  RunAction("[DLL1]\r\nSource=Foo\r\n");
  EXPECT_THAT(whileBoxShows, Contains("DLL1: failed: Unknown source 'Foo'."));
}

// A story longer than one record holds goes in several, every line whole and in its order.
TEST_F(ActionLogLines, ALongStoryGoesInSeveralRecordsInItsOrder) {
  installer.infoMessages.clear();
  installer.infoRecords = 0;
  {
    ActionLog log(session.Handle(), "DLL9");
    for (int n = 0; n < 200; ++n) ActionLog::Write("line %03d [%s]", n, std::string(40, 'x').c_str());
    ActionLog::Write("%s", std::string(5000, 'y').c_str());
    ActionLog::Write("last");
  }
  ASSERT_THAT(installer.infoMessages.size(), Eq(202u));
  for (int n = 0; n < 200; ++n) {
    char line[80];
    std::snprintf(line, sizeof line, "DLL9: line %03d [%s]", n, std::string(40, 'x').c_str());
    EXPECT_THAT(installer.infoMessages[n], Eq(line));
  }
  EXPECT_THAT(installer.infoMessages[200], Eq("DLL9: " + std::string(4089, 'y')));
  EXPECT_THAT(installer.infoMessages[201], Eq("DLL9: last"));
  EXPECT_THAT(installer.infoRecords, testing::AllOf(testing::Ge(4u), testing::Le(6u)));
}

// zelk-run keeps a log of its own around an action's: what the outer log kept comes first.
TEST_F(ActionLogLines, AnInnerLogComesAfterWhatTheOuterOneKept) {
  installer.infoMessages.clear();
  {
    ActionLog outer(session.Handle(), "zelk-run");
    ActionLog::Write("before");
    {
      ActionLog inner(session.Handle(), "DLL1");
      ActionLog::Write("inside");
    }
    ActionLog::Write("after");
  }
  EXPECT_THAT(installer.infoMessages, ElementsAre("zelk-run: before", "DLL1: inside", "zelk-run: after"));
}

TEST_F(ActionLogLines, BracketsInValuesStayAsTheyAre) {
  {
    ActionLog log(session.Handle(), "DLL9");
    ActionLog::Write("value [WORD] [1] [%%] {{x}}");
    ActionLog::Write("[SIX]");
  }
  EXPECT_THAT(installer.infoMessages, Contains("DLL9: value [WORD] [1] [%] {{x}}"));
  // A handler that reads the record's fields instead of its formatted text sees the same line.
  EXPECT_THAT(installer.infoPlainFields, Contains("DLL9: value [WORD] [1] [%] {{x}}"));
  EXPECT_THAT(installer.infoMessages, Contains("DLL9: [SIX]"));
}

TEST_F(ActionLogLines, HiddenPropertiesAreMasked) {
  ActionLog log(session.Handle(), "DLL9");
  EXPECT_THAT(ActionLog::Quoted("SECRET", "hunter2"), Not(HasSubstr("hunter2")));
  EXPECT_THAT(ActionLog::Shown("SECRET", "hunter2"), Not(HasSubstr("hunter2")));
  EXPECT_THAT(ActionLog::Quoted("WORD", "Zelk"), Eq("\"Zelk\""));
  EXPECT_THAT(ActionLog::Shown("SECRETS", "x"), Eq("x"));
  EXPECT_THAT(ActionLog::Shown(nullptr, "x"), Eq("x"));
}

TEST_F(ActionLogLines, WithoutAnActionNothingIsSent) {
  ActionLog::Write("nobody listens");
  EXPECT_TRUE(installer.infoMessages.empty());
}

TEST_F(ActionLogLines, StartupAndCleanupTellWhatTheyStagedAndRemoved) {
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  installer.infoMessages.clear();
  ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  auto startup = installer.infoMessages;
  char debuggerCopy[MAX_PATH] = "";
  GetPrivateProfileStringA("MsiDebugger", "VNMsiDbgINI", "", debuggerCopy, sizeof debuggerCopy, staged.c_str());
  installer.infoMessages.clear();
  RunCleanup(session.Handle());
  auto cleanup = installer.infoMessages;
  DeleteFileA(debuggerCopy);

  EXPECT_THAT(startup, Each(StartsWith("ZelkStartup: ")));
  EXPECT_THAT(startup, Contains("ZelkStartup: staged description file " + staged));
  EXPECT_THAT(startup, Contains("ZelkStartup: installed file ArithFile belongs to component "
                                "{3F7E2B10-8C41-4D0A-A2B5-6C9D0E1F0002}"));
  EXPECT_THAT(startup, Contains("ZelkStartup: debugger settings copy " + std::string(debuggerCopy)));
  EXPECT_THAT(startup, Contains("ZelkStartup: DLL3 runs from the installation script: module copied "
                                "ahead to " +
                                TempFolder() + "front_copy.dll"));
  EXPECT_THAT(cleanup, Each(StartsWith("ZelkCleanup: ")));
  EXPECT_THAT(cleanup, Contains("ZelkCleanup: DLL3: deleted " + TempFolder() + "front_copy.dll"));
  EXPECT_THAT(cleanup, Contains("ZelkCleanup: deleted debugger settings copy " + std::string(debuggerCopy)));
  EXPECT_THAT(cleanup, Contains("ZelkCleanup: deleted " + staged));
}

}  // namespace
