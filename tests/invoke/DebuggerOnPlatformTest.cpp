// The debugger offer on the real system of the test's Wine prefix: the debug-request key,
// a debugger window of another program, and the just-in-time debugger. Message boxes are
// recorded (RecordingWindowing); the boxes as real windows are DebuggerBoxesTest's.
#include <windows.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/CalleeFault.h"
#include "base/FailureMessage.h"
#include "base/ModuleState.h"
#include "call/FunctionCall.h"
#include "front/Dispatcher.h"
#include "invoke/DebuggerRegistry.h"
#include "invoke/Invoke.h"
#include "invoke/LoadedTestModule.h"
#include "support/RecordingWindowing.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kStepInto =
    "Once your registered debugger is launched, you need to hit the Step Into button twice to see your "
    "code.";
constexpr const char* kNotFound = "Can not find your debugger, make sure you have enabled \"Just in time debugging\"";

std::string PromptFor(const std::string& module, const std::string& function) {
  return "Function " + module + ":" + function + " will be called, do you want to debug it?";
}

std::vector<std::string> Texts(const RecordingWindowing& windowing) {
  std::vector<std::string> texts;
  for (const auto& box : windowing.boxes) texts.push_back(box.text);
  return texts;
}

// The helper programs write text files: lines end in CR LF.
std::string WithoutLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A described call of zelk_arith's Digits2(3, 5), which answers 0x35, in a package with a
// debugger settings row: its settings copy, or without one the window setting handed over to
// an action of the script, empty.
void DescribeDigits(CFunctionCall& call, const std::string& settingsPath = "") {
  call.modulePath = FixturePath("zelk_arith.dll");
  call.functionName = "Digits2";
  call.AddArgument("in, 3, NUMBER");
  call.AddArgument("in, 5, NUMBER");
  if (settingsPath.empty())
    call.SetDebuggerWindowSetting("");
  else
    call.SetDebuggerSettingsPath(settingsPath.c_str());
}

// A started program and its handles, ended when it goes if it still runs.
class StartedProgram {
 public:
  explicit StartedProgram(const std::string& commandLine) {
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
      throw std::runtime_error("cannot start " + commandLine);
  }
  ~StartedProgram() {
    if (WaitForSingleObject(info_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Ended(DWORD waitMs) const { return WaitForSingleObject(info_.hProcess, waitMs) == WAIT_OBJECT_0; }
  void Kill() const {
    TerminateProcess(info_.hProcess, 1);
    Ended(10000);
  }

 private:
  PROCESS_INFORMATION info_{};
};

// The file's bytes; empty while it is not there or cannot be opened yet.
std::string ReadOnceThere(const std::string& path) {
  if (!FileExists(path)) return "";
  try {
    return ReadFileBytes(path);
  } catch (const std::runtime_error&) {
    return "";
  }
}

// The test's debugger window: a window of another program that answers message 6025.
class DebuggerWindowProgram {
 public:
  // A window that answers after delayMs, in which its thread handles nothing.
  explicit DebuggerWindowProgram(int answer, DWORD delayMs = 0)
      : handleFile_(scratch_.File("window.txt")),
        log_(scratch_.File("messages.txt")),
        program_("\"" + FixturePath("zelk_debugger_window.exe") + "\" " + std::to_string(answer) + " \"" + handleFile_ +
                 "\" \"" + log_ + "\" " + std::to_string(delayMs)) {
    // Just after the rename the file may still refuse to open: the rename's own handle to
    // it, which may delete, is not closed yet.
    std::string text;
    for (int wait = 0; wait < 1000 && (text = ReadOnceThere(handleFile_)).empty(); ++wait) Sleep(20);
    if (text.empty()) throw std::runtime_error("the debugger window did not come up");
    handle_ = std::stol(text);
  }
  ~DebuggerWindowProgram() { Close(); }

  long Handle() const { return handle_; }
  // The questions it was asked, one "6025 wParam lParam" each.
  std::vector<std::string> Questions() const {
    std::vector<std::string> lines;
    if (!FileExists(log_)) return lines;
    std::istringstream text(ReadFileBytes(log_));
    for (std::string line; std::getline(text, line);) lines.push_back(WithoutLineEnd(line));
    return lines;
  }
  // Ends the program; its window is gone afterwards.
  void Close() {
    HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle_));
    if (IsWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);
    program_.Ended(10000);
  }
  // Ends the program at once, whatever its window is doing.
  void Kill() { program_.Kill(); }

 private:
  ScratchFolder scratch_;
  std::string handleFile_;
  std::string log_;
  StartedProgram program_;
  long handle_ = 0;
};

std::string SettingsNaming(long window) { return "[Debugger Global]\r\nDbgWnd=" + std::to_string(window) + "\r\n"; }

TEST(DebuggerOnPlatform, WithTheDebugRequestKeyEveryCallShowsThePrompt) {
  ScratchFolder scratch;
  WriteFileBytes(scratch.File("settings.ini"), SettingsNaming(0));
  RecordingWindowing windowing;
  windowing.answers = {IDNO, IDNO, IDNO};
  {
    DebugRequestKey key;
    CFunctionCall plain(0);
    DescribeDigits(plain);
    EXPECT_EQ(InvokeCall(plain), 0);
    EXPECT_EQ(plain.ResultWord(), 0x35u);

    CFunctionCall withSettings(0);
    DescribeDigits(withSettings, scratch.File("settings.ini"));
    EXPECT_EQ(InvokeCall(withSettings), 0);

    CFunctionCall other(0);
    other.modulePath = FixturePath("zelk_arith.dll");
    other.functionName = "NoArgs";
    other.SetDebuggerWindowSetting("");
    EXPECT_EQ(InvokeCall(other), 0);
    EXPECT_EQ(other.ResultWord(), 0x600Du);

    // A package without the settings row: the key is not looked at.
    CFunctionCall withoutRow(0);
    withoutRow.modulePath = FixturePath("zelk_arith.dll");
    withoutRow.functionName = "NoArgs";
    EXPECT_EQ(InvokeCall(withoutRow), 0);
  }
  const std::string module = FixturePath("zelk_arith.dll");
  EXPECT_THAT(Texts(windowing),
              ElementsAre(PromptFor(module, "Digits2"), PromptFor(module, "Digits2"), PromptFor(module, "NoArgs")));
  for (const auto& box : windowing.boxes) {
    EXPECT_EQ(box.caption, "Varnel");
    EXPECT_EQ(box.style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
  }

  // The key gone, nothing is offered.
  windowing.boxes.clear();
  CFunctionCall after(0);
  DescribeDigits(after);
  EXPECT_EQ(InvokeCall(after), 0);
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

TEST(DebuggerOnPlatform, TheDebuggerWindowsAnswerDecidesThePrompt) {
  ScratchFolder scratch;
  const std::string settings = scratch.File("settings.ini");
  RecordingWindowing windowing;
  windowing.answers = {IDNO};

  {
    DebuggerWindowProgram declining(0);
    WriteFileBytes(settings, SettingsNaming(declining.Handle()));
    CFunctionCall call(0);
    DescribeDigits(call, settings);
    EXPECT_EQ(InvokeCall(call), 0);
    EXPECT_THAT(windowing.boxes, IsEmpty()) << "the window answered 0";
    EXPECT_THAT(declining.Questions(), ElementsAre("6025 0 0"));
  }
  {
    DebuggerWindowProgram asking(1);
    WriteFileBytes(settings, SettingsNaming(asking.Handle()));
    CFunctionCall call(0);
    DescribeDigits(call, settings);
    EXPECT_EQ(InvokeCall(call), 0);
    EXPECT_THAT(Texts(windowing), ElementsAre(PromptFor(call.modulePath, "Digits2")));
    EXPECT_THAT(asking.Questions(), ElementsAre("6025 0 0"));

    // The program ends: its handle names no window any more, and nothing is offered.
    asking.Close();
    windowing.boxes.clear();
    CFunctionCall later(0);
    DescribeDigits(later, settings);
    EXPECT_EQ(InvokeCall(later), 0);
    EXPECT_THAT(windowing.boxes, IsEmpty());
  }
}

// A debugger window that does not answer holds the installation a few seconds at most and
// counts as declining.
TEST(DebuggerOnPlatform, AHungDebuggerWindowDeclinesWithinSeconds) {
  ScratchFolder scratch;
  const std::string settings = scratch.File("settings.ini");
  RecordingWindowing windowing;
  windowing.answers = {IDNO, IDNO};
  DebuggerWindowProgram hung(1, 20000);
  WriteFileBytes(settings, SettingsNaming(hung.Handle()));
  for (int call = 0; call < 2; ++call) {
    CFunctionCall described(0);
    DescribeDigits(described, settings);
    DWORD started = GetTickCount();
    EXPECT_EQ(InvokeCall(described), 0) << call;
    DWORD took = GetTickCount() - started;
    EXPECT_EQ(described.ResultWord(), 0x35u) << call;
    EXPECT_LT(took, 12000u) << call << ": the call waited for the window";
    std::printf("call %d after the hung window: %lu ms\n", call, static_cast<unsigned long>(took));
  }
  EXPECT_THAT(windowing.boxes, IsEmpty()) << "a window that did not answer asked for nothing";
  EXPECT_THAT(hung.Questions(), testing::Contains("6025 0 0"));
  hung.Kill();
}

// ---- the just-in-time debugger

std::string ReportOf(const std::string& path) { return FileExists(path) ? ReadFileBytes(path) : ""; }

// The value of "name=" in a report line, as a number.
unsigned long Field(const std::string& line, const std::string& name) {
  std::size_t at = line.find(name + "=");
  if (at == std::string::npos) return 0;
  return std::stoul(line.substr(at + name.size() + 1), nullptr, name == "thread" ? 10 : 16);
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, start.size(), start) == 0) lines.push_back(WithoutLineEnd(line));
  return lines;
}

class JustInTimeDebugger : public testing::Test {
 protected:
  void SetUp() override {
    // The command is cut before its second '-', so the debugger's path must have none: the
    // build folder may, so the debugger runs from a folder of its own on drive C.
    folder = "C:\\zelkdebugger" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    debugger = folder + "\\zelk_test_debugger.exe";
    ASSERT_TRUE(CopyFileA(FixturePath("zelk_test_debugger.exe").c_str(), debugger.c_str(), FALSE));
    ASSERT_EQ(debugger.find('-'), std::string::npos) << debugger;
    SetEnvironmentVariableA("ZELK_DEBUGGER_REPORT", report.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("ZELK_DEBUGGER_REPORT", nullptr);
    // The debugger may still be on its way out after it detached.
    for (int wait = 0; wait < 250 && !DeleteFileA(debugger.c_str()) && FileExists(debugger); ++wait) Sleep(20);
    RemoveDirectoryA(folder.c_str());
  }

  ScratchFolder scratch;
  std::string report = scratch.File("debugger-report.txt");
  std::string folder;
  std::string debugger;
};

TEST_F(JustInTimeDebugger, TheTrapStopsInItRightBeforeTheFunctionAndTheCallCompletes) {
  ASSERT_FALSE(IsDebuggerPresent());
  LoadedTestModule arith("zelk_arith.dll");
  auto entry = reinterpret_cast<unsigned long>(arith.Export("Digits2"));
  ASSERT_NE(entry, 0u);

  DebugRequestKey key;
  JitDebuggerSetting jit("\"" + debugger + "\" -p %ld -e %ld");
  RecordingWindowing windowing;
  windowing.answers = {IDYES, IDOK};
  CFunctionCall call(0);
  DescribeDigits(call);
  DWORD started = GetTickCount();
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_EQ(call.ResultWord(), 0x35u) << "the call completes after the debugger let the process go on";
  EXPECT_LT(GetTickCount() - started, 15000u) << "the wait ends when the debugger is there";
  EXPECT_THAT(Texts(windowing), ElementsAre(PromptFor(call.modulePath, "Digits2"), kStepInto));

  // The debugger has detached by the time it reports so; give it a moment to write.
  std::string text;
  for (int wait = 0; wait < 500 && (text = ReportOf(report)).find("detached") == std::string::npos; ++wait) Sleep(20);
  SCOPED_TRACE(text);
  EXPECT_THAT(LinesStartingWith(text, "attached"), ElementsAre("attached " + std::to_string(GetCurrentProcessId())));
  EXPECT_THAT(LinesStartingWith(text, "detached"), ElementsAre("detached 1"));

  // The breakpoint of this thread: an int3 followed by the call through eax, with eax
  // holding the function's entry. Stepping twice from there reaches the function.
  std::vector<std::string> ours;
  for (const std::string& line : LinesStartingWith(text, "breakpoint"))
    if (Field(line, "thread") == GetCurrentThreadId()) ours.push_back(line);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_NE(ours[0].find("bytes=cc ff d0"), std::string::npos) << "int3, then call eax";
  EXPECT_EQ(Field(ours[0], "eax"), entry);
  EXPECT_FALSE(IsDebuggerPresent()) << "the debugger let go of the process";
}

TEST_F(JustInTimeDebugger, WithoutADebuggerConfiguredTheActionEndsInTheNotFoundMessageAnd2011) {
  TestSession session("session.msi");
  // Start-up's copy of a package's settings row that names no window.
  WriteFileBytes(scratch.File("settings.ini"), "");
  StagedFileFixture staged(session.Handle(), "[DLL1]\r\nModule=" + FixturePath("zelk_arith.dll") +
                                                 "\r\nSource=Local\r\nFunc=Digits2\r\nArg0=in, 3, NUMBER\r\n"
                                                 "Arg1=in, 5, NUMBER\r\n[MsiDebugger]\r\nVNMsiDbgINI=" +
                                                 scratch.File("settings.ini") + "\r\n");
  RecordingWindowing windowing;
  windowing.answers = {IDYES, IDOK, IDOK, IDOK};
  {
    DebugRequestKey key;
    JitDebuggerSetting none(std::nullopt);
    ResetSilentForTests();
    EXPECT_EQ(DispatchAction(session.Handle(), "DLL1"), static_cast<UINT>(ERROR_INSTALL_FAILURE));
  }
  EXPECT_THAT(Texts(windowing), ElementsAre(PromptFor(FixturePath("zelk_arith.dll"), "Digits2"), kStepInto, kNotFound,
                                            FormatFailureMessage(2011, "").c_str()));
  EXPECT_EQ(windowing.boxes[2].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_FALSE(ReportOf(report).size()) << "no debugger was started";

  // The process goes on: the next action runs its call.
  windowing.boxes.clear();
  EXPECT_EQ(DispatchAction(session.Handle(), "DLL1"), static_cast<UINT>(ERROR_SUCCESS));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

TEST_F(JustInTimeDebugger, AValueLongerThan259CharactersCountsAsNotFound) {
  DebugRequestKey key;
  JitDebuggerSetting tooLong("\"" + debugger + "\" -p %ld " + std::string(300, 'x'));
  RecordingWindowing windowing;
  windowing.answers = {IDYES};
  CFunctionCall call(0);
  DescribeDigits(call);
  try {
    InvokeCall(call);
    ADD_FAILURE() << "the trap without a debugger ends the call";
  } catch (const CalleeFault& fault) {
    EXPECT_EQ(fault.code, static_cast<std::uint32_t>(EXCEPTION_BREAKPOINT));
  }
  EXPECT_THAT(Texts(windowing), ElementsAre(PromptFor(call.modulePath, "Digits2"), kStepInto, kNotFound));
  EXPECT_EQ(ReportOf(report), "") << "nothing was started";
}

}  // namespace
