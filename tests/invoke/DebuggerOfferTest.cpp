// The debugger offer on stand-ins for the system and the user interface: which calls are
// offered, what the developer is asked and told, and how a debugger is found and awaited.
#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "call/FunctionCall.h"
#include "invoke/DebuggerOffer.h"
#include "invoke/DebuggerWindowing.h"
#include "invoke/FakeDebuggerPlatform.h"
#include "support/ForwardingInstaller.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

constexpr const char* kPrompt = "Function C:\\Modules\\target.dll:Entry will be called, do you want to debug it?";
constexpr const char* kStepInto =
    "Once your registered debugger is launched, you need to hit the Step Into button twice to see your "
    "code.";
constexpr const char* kNotFound = "Can not find your debugger, make sure you have enabled \"Just in time debugging\"";
constexpr const char* kAttachFailed = "Failed to attach your function to the debugger, installation will run normally.";
// MB_YESNO (0x04) with MB_ICONEXCLAMATION (0x30). The two styles below have no button bits, which
// means a lone OK button: 0x40 is MB_ICONINFORMATION and 0x30 is the exclamation icon again.
constexpr UINT kPromptStyle = 0x34;
constexpr UINT kInformationStyle = 0x40;
constexpr UINT kWarningStyle = 0x30;

HWND Window(LONG_PTR value) { return reinterpret_cast<HWND>(value); }
// The journal writes handles in decimal, so this one appears there as 20816 (0x5150).
const HWND kInstallerDialog = Window(0x5150);

class DebuggerOffer : public testing::Test {
 protected:
  DebuggerOffer() {
    call.modulePath = "C:\\Modules\\target.dll";
    call.functionName = "Entry";
    windowing.topWindows["MsiDialogCloseClass"] = kInstallerDialog;
    // Start-up's copy of a settings row that names no window: the offer is on, by the key.
    WriteSettings("");
  }

  // The developer says Yes to the prompt (and OK to everything after it).
  void AnswerYes() { windowing.answers = {IDYES}; }
  void WriteSettings(const std::string& content) {
    std::string path = scratch.File("debugger.ini");
    WriteFileBytes(path, content);
    call.SetDebuggerSettingsPath(path.c_str());
  }
  bool Offer(const AttachWait& wait = AttachWait{}) { return OfferDebugger(call, wait); }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : windowing.boxes) texts.push_back(box.text);
    return texts;
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
  }

  ScratchFolder scratch;
  std::vector<std::string> journal;
  FakeDebuggerPlatform system{journal};
  DebuggerWindowing windowing{journal};
  CFunctionCall call{0};
  TestSession session{"session.msi"};
  ForwardingInstaller installer;
};

// ---- whether debugging is offered

TEST_F(DebuggerOffer, TheKeyOrAnAskingDebuggerWindowOffersDebugging) {
  struct Case {
    const char* name;
    bool key;
    std::optional<std::string> settings;  // the settings file; none: the path stays empty
    std::vector<std::string> sent;        // messages the windows got
    bool prompt;
  };
  const std::string window77 = "[Debugger Global]\r\nDbgWnd=77\r\n";
  const Case cases[] = {
      // Start-up names a settings copy only for a package with the row: without it, neither
      // the key nor a file is looked at.
      {"key, but no settings row in the package", true, std::nullopt, {}, false},
      {"no key, no settings row", false, std::nullopt, {}, false},
      {"key, a settings row that names no window", true, "", {}, true},
      {"key first: the window is not asked", true, window77, {}, true},
      {"no key, DbgWnd empty", false, "[Debugger Global]\r\nDbgWnd=\r\n", {}, false},
      {"no key, DbgWnd missing", false, "[Debugger Global]\r\nOther=77\r\n", {}, false},
      {"no key, section missing", false, "[Debugger]\r\nDbgWnd=77\r\n", {}, false},
      {"window that asks", false, window77, {"77 6025 0 0"}, true},
      {"window that declines", false, "[Debugger Global]\r\nDbgWnd=78\r\n", {"78 6025 0 0"}, false},
      {"names match in any case", false, "[debugger global]\r\ndbgwnd=77\r\n", {"77 6025 0 0"}, true},
      {"blanks, sign and trailing text", false, "[Debugger Global]\r\nDbgWnd=  +77 px\r\n", {"77 6025 0 0"}, true},
      {"hexadecimal reads as 0", false, "[Debugger Global]\r\nDbgWnd=0x4D\r\n", {"0 6025 0 0"}, false},
      {"negative handle", false, "[Debugger Global]\r\nDbgWnd=-12\r\n", {"-12 6025 0 0"}, true},
      {"only 259 characters count",
       false,
       "[Debugger Global]\r\nDbgWnd=" + std::string(257, '0') + "778\r\n",
       {"77 6025 0 0"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    windowing.boxes.clear();
    windowing.sent.clear();
    windowing.messageAnswers = {{Window(77), 1}, {Window(78), 0}, {Window(-12), 5}};
    windowing.answers = {IDNO};
    system.keyPresent = c.key;
    CFunctionCall described(0);
    described.modulePath = call.modulePath;
    described.functionName = call.functionName;
    if (c.settings) {
      WriteFileBytes(scratch.File("debugger.ini"), *c.settings);
      described.SetDebuggerSettingsPath(scratch.File("debugger.ini").c_str());
    }

    EXPECT_FALSE(OfferDebugger(described, AttachWait{}));
    EXPECT_EQ(windowing.sent, c.sent);
    EXPECT_EQ(BoxTexts(), c.prompt ? std::vector<std::string>{kPrompt} : std::vector<std::string>{});
    if (c.settings)
      EXPECT_THAT(system.keysAsked, ElementsAre("Software\\Varnel\\10\\DebugDLLCustomAction"));
    else
      EXPECT_THAT(system.keysAsked, IsEmpty());
    system.keysAsked.clear();
  }
}

// An action of the script has the window setting that start-up took from the row handed over,
// also an empty one; without the row it has none, and the offer looks at nothing.
TEST_F(DebuggerOffer, AWindowSettingHandedOverOffersByTheKeyToo) {
  system.keyPresent = true;
  windowing.answers = {IDNO};
  CFunctionCall inScript(0);
  inScript.modulePath = call.modulePath;
  inScript.functionName = call.functionName;
  inScript.SetDebuggerWindowSetting("");
  EXPECT_FALSE(OfferDebugger(inScript, AttachWait{}));
  EXPECT_THAT(BoxTexts(), ElementsAre(kPrompt));
  EXPECT_THAT(system.keysAsked, ElementsAre("Software\\Varnel\\10\\DebugDLLCustomAction"));
}

// A path that leads to no file is treated like no path at all: no message, no error, and the call
// goes ahead without a break.
TEST_F(DebuggerOffer, SettingsFileThatCannotBeReadOffersNothing) {
  call.SetDebuggerSettingsPath(scratch.File("missing.ini").c_str());
  EXPECT_FALSE(Offer());
  EXPECT_THAT(windowing.sent, IsEmpty());
  EXPECT_THAT(windowing.boxes, IsEmpty());
  EXPECT_EQ(journal, std::vector<std::string>{"key Software\\Varnel\\10\\DebugDLLCustomAction"})
      << "nothing but the key is looked at";
}

TEST_F(DebuggerOffer, TheSettingsFileIsReadAnewOnEveryCall) {
  WriteSettings("[Debugger Global]\r\nDbgWnd=78\r\n");
  windowing.messageAnswers = {{Window(77), 1}};
  windowing.answers = {IDNO};
  EXPECT_FALSE(AskDebuggerWindow(call));
  WriteSettings("[Debugger Global]\r\nDbgWnd=77\r\n");
  EXPECT_TRUE(AskDebuggerWindow(call));
  EXPECT_THAT(windowing.sent, ElementsAre("78 6025 0 0", "77 6025 0 0"));
}

// The debugger window is another program's: one that gives no answer in time declines, and
// the installation waits for it a few seconds at most.
TEST_F(DebuggerOffer, AWindowThatGivesNoAnswerInTimeDeclines) {
  WriteSettings("[Debugger Global]\r\nDbgWnd=77\r\n");
  windowing.messageAnswers = {{Window(77), 1}};
  // Silence has to win over the answer 1 set above. Were that answer used, the prompt would appear
  // and the Yes below would turn the result true.
  windowing.silentWindows = {Window(77)};
  windowing.answers = {IDYES};
  EXPECT_FALSE(Offer());
  EXPECT_THAT(windowing.sent, ElementsAre("77 6025 0 0"));
  EXPECT_THAT(windowing.boxes, IsEmpty());
  ASSERT_EQ(windowing.timeouts.size(), 1u);
  // Zero is excluded as well as too much: the window must be given some time to answer, but no
  // more than ten seconds.
  EXPECT_GT(windowing.timeouts[0], 0u);
  EXPECT_LE(windowing.timeouts[0], 10000u);
}

TEST_F(DebuggerOffer, ReadDebuggerWindowGivesTheHandleWithoutAskingIt) {
  WriteSettings("[Debugger Global]\r\nDbgWnd=4660\r\n");
  HWND window = nullptr;
  EXPECT_TRUE(ReadDebuggerWindow(call, window));
  EXPECT_EQ(window, Window(4660));
  WriteSettings("[Debugger Global]\r\nDbgWnd=none\r\n");
  EXPECT_TRUE(ReadDebuggerWindow(call, window)) << "a value without digits is window 0";
  EXPECT_EQ(window, nullptr);
  EXPECT_THAT(windowing.sent, IsEmpty());
}

// ---- the prompt

TEST_F(DebuggerOffer, PromptNamesModuleAndFunctionAndComesToTheFrontOfTheInstaller) {
  system.keyPresent = true;
  windowing.answers = {IDNO};
  EXPECT_FALSE(Offer());
  EXPECT_EQ(journal,
            (std::vector<std::string>{"key Software\\Varnel\\10\\DebugDLLCustomAction", "find MsiDialogCloseClass",
                                      "version", "foreground 20816", std::string("box ") + kPrompt}));
  ASSERT_EQ(windowing.boxes.size(), 1u);
  EXPECT_EQ(windowing.boxes[0].caption, "Varnel");
  EXPECT_EQ(windowing.boxes[0].style, kPromptStyle);
  EXPECT_EQ(windowing.boxes[0].owner, kInstallerDialog);
}

TEST_F(DebuggerOffer, EveryAnswerButYesCallsWithoutABreak) {
  system.keyPresent = true;
  // 0 is what MessageBox returns when it fails, so a prompt that could not be shown counts as a
  // refusal.
  for (int answer : {IDNO, IDCANCEL, IDOK, 0, -1}) {
    SCOPED_TRACE(answer);
    windowing.boxes.clear();
    windowing.answers = {answer};
    EXPECT_FALSE(Offer());
    EXPECT_THAT(BoxTexts(), ElementsAre(kPrompt));
  }
  EXPECT_EQ(system.loads, 0);
  EXPECT_THAT(system.started, IsEmpty());
}

TEST_F(DebuggerOffer, WithoutAnInstallerDialogTheBoxesHaveNoOwner) {
  windowing.topWindows.clear();
  system.keyPresent = true;
  AnswerYes();
  // A debugger already attached ends the sequence after the hint, which leaves exactly the prompt
  // and the hint to check for their owner.
  system.attachedAnswers = {true};
  EXPECT_TRUE(Offer());
  ASSERT_EQ(windowing.boxes.size(), 2u);
  for (const auto& box : windowing.boxes) EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(Count("foreground 0"), 1);
}

TEST_F(DebuggerOffer, LongModulePathAndFunctionNameCutThePromptAt259Characters) {
  system.keyPresent = true;
  call.modulePath = "C:\\" + std::string(256, 'm');
  call.functionName = std::string(259, 'f');
  windowing.answers = {IDNO};
  Offer();
  ASSERT_EQ(windowing.boxes.size(), 1u);
  // "Function " takes 9 of the 259 characters, which leaves 250 for the path. The path alone is 3
  // + 256 = 259 long, so the function name and the question are cut off entirely.
  EXPECT_EQ(windowing.boxes[0].text, "Function " + call.modulePath.substr(0, 250));
}

// ---- after Yes

struct MachineCase {
  const char* name;
  VersionFacts version;
  std::optional<std::string> registry;  // AeDebug "Debugger"
  std::string profile;                  // win.ini [AeDebug] Debugger
  // The first answer goes to the test made before a debugger is looked up, the later ones to the
  // waiting rounds. {false, false, true} therefore means: not attached, started, one pause,
  // attached.
  std::vector<bool> attached;           // IsDebuggerPresent's answers in turn
  bool kernel32Loads;
  bool debuggerTestResolves;
  // Expected:
  std::vector<std::string> boxes;  // after the prompt and the information
  std::vector<std::string> started;
  std::size_t sleeps;
  // Counts successful loads of kernel32: 0 both where loading fails and on Windows 95, where no
  // load is tried.
  int loads;
};

TEST_F(DebuggerOffer, YesFindsOrStartsADebuggerAndAsksForTheBreak) {
  const VersionFacts nt{VER_PLATFORM_WIN32_NT, 10, 0};
  const VersionFacts win95{VER_PLATFORM_WIN32_WINDOWS, 4, 0};
  const VersionFacts win98{VER_PLATFORM_WIN32_WINDOWS, 4, 10};
  const std::string jit = "\"C:\\dbg.exe\" -p %ld -e %ld";
  const MachineCase cases[] = {
      {"already attached: nothing is started", nt, jit, "", {true}, true, true, {}, {}, 0, 1},
      {"started, attaches in the second round",
       nt,
       jit,
       "",
       {false, false, true},
       true,
       true,
       {},
       {"\"C:\\dbg.exe\" -p 4242"},
       1,
       1},
      {"not configured", nt, std::nullopt, "", {}, true, true, {kNotFound}, {}, 0, 1},
      {"empty value counts as configured: full wait", nt, "", "", {}, true, true, {}, {""}, 100, 1},
      {"Windows 95: no attach test, win.ini, full wait",
       win95,
       jit,
       "dbg.exe -p %ld -e %ld",
       {true},
       true,
       true,
       {},
       {"dbg.exe -p 4242"},
       100,
       0},
      {"Windows 95 with an empty win.ini entry", win95, jit, "", {}, true, true, {kNotFound}, {}, 0, 0},
      {"Windows 98 has the attach test",
       win98,
       std::nullopt,
       "dbg.exe %ld",
       {false, true},
       true,
       true,
       {},
       {"dbg.exe 4242"},
       0,
       1},
      {"platform 3 knows no debugger", {3, 10, 0}, jit, "dbg.exe", {}, true, true, {kNotFound}, {}, 0, 1},
      {"kernel32 missing: full wait", nt, jit, "", {true}, false, true, {}, {"\"C:\\dbg.exe\" -p 4242"}, 100, 0},
      {"IsDebuggerPresent missing: full wait",
       nt,
       jit,
       "",
       {true},
       true,
       false,
       {},
       {"\"C:\\dbg.exe\" -p 4242"},
       100,
       1},
  };
  for (const MachineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> machineJournal;
    FakeDebuggerPlatform machine(machineJournal);
    DebuggerWindowing boxes(machineJournal);
    boxes.topWindows["MsiDialogCloseClass"] = kInstallerDialog;
    boxes.answers = {IDYES};
    machine.keyPresent = true;
    machine.version = c.version;
    machine.registryDebugger = c.registry;
    machine.profileDebugger = c.profile;
    machine.attachedAnswers = c.attached;
    machine.kernel32Loads = c.kernel32Loads;
    machine.debuggerTestResolves = c.debuggerTestResolves;

    EXPECT_TRUE(Offer()) << "after Yes the break stays requested";
    std::vector<std::string> expected{kPrompt, kStepInto};
    expected.insert(expected.end(), c.boxes.begin(), c.boxes.end());
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes) {
      texts.push_back(box.text);
      EXPECT_EQ(box.caption, "Varnel");
      EXPECT_EQ(box.owner, kInstallerDialog);
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(machine.started, c.started);
    EXPECT_EQ(machine.sleeps.size(), c.sleeps);
    EXPECT_THAT(machine.sleeps, Each(200u));
    EXPECT_EQ(machine.loads, c.loads);
    EXPECT_EQ(machine.releases, machine.loads) << "kernel32 is released";
  }
}

TEST_F(DebuggerOffer, MessagesAfterYesHaveTheirStyles) {
  system.keyPresent = true;
  AnswerYes();
  EXPECT_TRUE(Offer());
  ASSERT_EQ(windowing.boxes.size(), 3u);
  EXPECT_EQ(windowing.boxes[0].style, kPromptStyle);
  EXPECT_EQ(windowing.boxes[1].style, kInformationStyle);
  // No debugger is configured here, which brings up the third box and with it the warning style.
  EXPECT_EQ(windowing.boxes[2].text, kNotFound);
  EXPECT_EQ(windowing.boxes[2].style, kWarningStyle);
}

TEST_F(DebuggerOffer, StartedDebuggerIsAwaitedOneTestAndOnePauseARound) {
  system.keyPresent = true;
  AnswerYes();
  system.registryDebugger = "dbg.exe -p %ld";
  system.attachedAnswers = {false, false, false, true};
  EXPECT_TRUE(Offer());
  // The nine entries begin at the lookup. The first false was used up by the test before it, so
  // three "attached?" remain, and the true one ends the wait without a further pause. kernel32 is
  // kept until then because the test function lives in it.
  std::vector<std::string> tail(journal.end() - 9, journal.end());
  EXPECT_THAT(tail, ElementsAre("registry SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug Debugger", "pid",
                                "start dbg.exe -p 4242", "attached?", "sleep 200", "attached?", "sleep 200",
                                "attached?", "release"));
}

TEST_F(DebuggerOffer, TheWaitIsAParameter) {
  system.keyPresent = true;
  AnswerYes();
  system.registryDebugger = "dbg.exe";
  EXPECT_TRUE(Offer(AttachWait{3, 5, 7000}));
  EXPECT_THAT(system.idleWaits, ElementsAre(7000u));
  EXPECT_THAT(system.sleeps, ElementsAre(5u, 5u, 5u));
  EXPECT_EQ(system.attachedQueries, 1 + 3);
}

// A started debugger that never becomes idle (hung, or stopped at a window nobody sees)
// would hold the installation for ever: the wait for it has a bound, after which the offer
// goes on to wait for it to attach, and the log says so.
TEST_F(DebuggerOffer, ADebuggerThatNeverBecomesIdleIsWaitedForAMinuteAndTheLogSaysSo) {
  const std::string line = "DLL1: the debugger dbg.exe -p 4242 did not become idle within 60 s: going on";
  for (bool idle : {true, false}) {
    SCOPED_TRACE(idle ? "becomes idle" : "never idle");
    std::vector<std::string> machineJournal;
    FakeDebuggerPlatform machine(machineJournal);
    DebuggerWindowing boxes(machineJournal);
    boxes.answers = {IDYES};
    machine.keyPresent = true;
    machine.registryDebugger = "dbg.exe -p %ld";
    machine.attachedAnswers = {false, false, true};
    machine.becomesIdle = idle;
    installer.infoMessages.clear();
    {
      ActionLog log(session.Handle(), "DLL1");
      EXPECT_TRUE(Offer());
    }
    EXPECT_THAT(machine.idleWaits, ElementsAre(60000u)) << "the product's bound";
    EXPECT_THAT(machine.sleeps, ElementsAre(200u)) << "the attach is awaited all the same";
    if (idle)
      EXPECT_THAT(installer.infoMessages, IsEmpty());
    else
      EXPECT_THAT(installer.infoMessages, ElementsAre(line));
    EXPECT_EQ(boxes.boxes.size(), 2u) << "no message box for it: the developer is watching the debugger";
  }
}

TEST_F(DebuggerOffer, ADebuggerThatFailsToStartIsAwaitedAllTheSame) {
  system.keyPresent = true;
  AnswerYes();
  system.registryDebugger = "missing.exe -p %ld";
  system.startSucceeds = false;
  EXPECT_TRUE(Offer());
  EXPECT_THAT(system.started, ElementsAre("missing.exe -p 4242"));
  // The failed start is not looked at: the full default wait of 100 rounds follows, and the break
  // stays requested.
  EXPECT_EQ(system.sleeps.size(), 100u);
  EXPECT_EQ(BoxTexts().size(), 2u) << "no message for a debugger that did not start";
}

// ---- faults while the system is asked

TEST_F(DebuggerOffer, AFaultAfterYesClearsTheBreakAndSaysSo) {
  struct Case {
    const char* op;
    const char* where;  // the journal entry of the operation that faults
  };
  // Listed in the order of the steps after Yes. Each operation is journaled before it faults, so
  // its own entry is the last one ahead of the failure message.
  const Case ops[] = {{"load", "load kernel32.dll"},
                      {"resolve", "resolve IsDebuggerPresent"},
                      {"attached", "attached?"},
                      {"registry", "registry SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug Debugger"},
                      {"start", "start dbg.exe -p 4242"},
                      {"sleep", "sleep 200"}};
  // The offer has to absorb C++ exceptions and structured exceptions alike; a plain C++ catch
  // clause may not see the latter.
  const FaultKind kinds[] = {FaultKind::CppException, FaultKind::AccessViolation, FaultKind::RaisedException};
  for (const Case& op : ops) {
    for (FaultKind kind : kinds) {
      SCOPED_TRACE(std::string(op.op) + " fault kind " + std::to_string(static_cast<int>(kind)));
      std::vector<std::string> machineJournal;
      FakeDebuggerPlatform machine(machineJournal);
      DebuggerWindowing boxes(machineJournal);
      boxes.topWindows["MsiDialogCloseClass"] = kInstallerDialog;
      boxes.answers = {IDYES};
      machine.keyPresent = true;
      machine.registryDebugger = "dbg.exe -p %ld";
      machine.faults.In(op.op, kind);

      // Unlike a debugger that is missing or does not start, a fault takes the break back, so the
      // function is called normally, as the message says.
      EXPECT_FALSE(Offer());
      std::vector<std::string> texts;
      for (const auto& box : boxes.boxes) texts.push_back(box.text);
      EXPECT_THAT(texts, ElementsAre(kPrompt, kStepInto, kAttachFailed));
      EXPECT_EQ(boxes.boxes.back().style, kWarningStyle);
      EXPECT_EQ(boxes.boxes.back().owner, kInstallerDialog);
      // The sequence stops at the fault; the message follows, then kernel32 is released
      // (unless the fault was in loading it).
      bool loaded = std::string(op.op) != "load";
      EXPECT_EQ(machine.loads, loaded ? 1 : 0);
      EXPECT_EQ(machine.releases, machine.loads);
      // For a fault in the attach test the journal must end with "attached?", the failure box,
      // "release". Any step of the sequence that ran after the fault would stand in between and
      // fail the comparison.
      std::vector<std::string> end{op.where, std::string("box ") + kAttachFailed};
      if (loaded) end.push_back("release");
      ASSERT_GE(machineJournal.size(), end.size());
      EXPECT_EQ(std::vector<std::string>(machineJournal.end() - end.size(), machineJournal.end()), end);
    }
  }
}

TEST_F(DebuggerOffer, AFaultBeforeThePromptShowsOnlyTheAttachFailure) {
  for (const char* op : {"version", "foreground"}) {
    SCOPED_TRACE(op);
    std::vector<std::string> machineJournal;
    FakeDebuggerPlatform machine(machineJournal);
    DebuggerWindowing boxes(machineJournal);
    machine.keyPresent = true;
    machine.faults.In(op, FaultKind::AccessViolation);
    boxes.faults.In(op, FaultKind::AccessViolation);
    EXPECT_FALSE(Offer());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kAttachFailed);
    EXPECT_EQ(machine.loads, 0);
  }
}

TEST_F(DebuggerOffer, AFaultInThePromptBoxIsAbsorbedToo) {
  system.keyPresent = true;
  windowing.faults.In("box", FaultKind::AccessViolation);
  AnswerYes();
  EXPECT_FALSE(Offer());
  // The prompt is recorded although it faulted before giving an answer. The Yes is never acted on,
  // so the hint is missing, and the failure box can still be shown.
  EXPECT_THAT(BoxTexts(), ElementsAre(kPrompt, kAttachFailed));
}

TEST_F(DebuggerOffer, AfterAFaultTheNextOfferWorks) {
  system.keyPresent = true;
  system.registryDebugger = "dbg.exe";
  system.faults.In("start", FaultKind::AccessViolation);
  AnswerYes();
  EXPECT_FALSE(Offer());
  windowing.boxes.clear();
  AnswerYes();
  // The second offer finds a debugger at its first test, so it ends after the hint without a
  // start.
  system.attachedAnswers = {true};
  system.attachedQueries = 0;
  EXPECT_TRUE(Offer());
  EXPECT_THAT(BoxTexts(), ElementsAre(kPrompt, kStepInto));
  EXPECT_EQ(system.loads, 2);
  // One release for each of the two offers: the one cut short by the fault gave kernel32 back as
  // well.
  EXPECT_EQ(system.releases, 2);
}

}  // namespace
