// The debugger offer's messages as a developer sees them: real message boxes on a virtual
// display, read and answered from a second thread of the test.
#include <windows.h>

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "invoke/DebuggerAttach.h"
#include "invoke/DebuggerPlatform.h"
#include "invoke/DebuggerRegistry.h"
#include "support/DialogBoxes.h"
#include "support/ForwardingDebugging.h"

namespace {

using testing::ElementsAre;

// These are compared as whole strings, so a change to a message's wording has to be repeated here.
constexpr const char* kPrompt = "Function C:\\Modules\\target.dll:Entry will be called, do you want to debug it?";
constexpr const char* kStepInto =
    "Once your registered debugger is launched, you need to hit the Step Into button twice to see your "
    "code.";
constexpr const char* kNotFound = "Can not find your debugger, make sure you have enabled \"Just in time debugging\"";
constexpr const char* kAttachFailed = "Failed to attach your function to the debugger, installation will run normally.";

// Answers the message boxes of this process with the given buttons, in turn, from a thread
// of its own, and records what each box showed. Win32's thread and lock: the build's runtime
// has no std::thread.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<int> buttons) : buttons_(std::move(buttons)) {
    InitializeCriticalSection(&lock_);
    thread_ = CreateThread(nullptr, 0, &BoxAnswerer::Start, this, 0, nullptr);
    if (!thread_) {
      DeleteCriticalSection(&lock_);
      throw std::runtime_error("cannot start the thread that answers the boxes");
    }
  }
  ~BoxAnswerer() {
    stop_ = true;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    DeleteCriticalSection(&lock_);
  }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  std::vector<ShownBox> Boxes() {
    Locked locked(lock_);
    return boxes_;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  // Holds the lock for as long as it lives.
  class Locked {
   public:
    explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
    ~Locked() { LeaveCriticalSection(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    CRITICAL_SECTION& lock_;
  };

  static DWORD WINAPI Start(void* self) {
    static_cast<BoxAnswerer*>(self)->Run();
    return 0;
  }

  void Run() {
    std::size_t next = 0;
    DWORD deadline = GetTickCount() + 60000;
    while (!stop_ && GetTickCount() < deadline) {
      HWND box = FindVisibleDialog(true);
      if (!box) {
        Sleep(20);
        continue;
      }
      ShownBox shown = ReadDialog(box);
      {
        Locked locked(lock_);
        boxes_.push_back(shown);
      }
      AnswerDialog(box, next < buttons_.size() ? buttons_[next++] : IDOK);
    }
  }

  std::vector<int> buttons_;
  std::atomic<bool> stop_{false};
  CRITICAL_SECTION lock_;
  std::vector<ShownBox> boxes_;
  HANDLE thread_ = nullptr;
};

// The real system, except that loading kernel32 for the attached-debugger test fails.
class FailingLoadPlatform final : public ForwardingDebugging {
 public:
  SystemModule LoadSystemModule(const char*) override { throw std::runtime_error("no kernel32 today"); }
};

// A top-level window of the installer's dialog class, made by the test.
class InstallerDialogWindow {
 public:
  InstallerDialogWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MsiDialogCloseClass";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "MsiDialogCloseClass", "Zelk test setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                              300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~InstallerDialogWindow() {
    // Windows lets only the creating thread destroy a window, so the object must live and die on
    // the test's thread.
    if (window_) DestroyWindow(window_);
  }
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

class DebuggerBoxes : public testing::Test {
 protected:
  void SetUp() override {
    char display[256] = "";
    // The call returns 0 when the variable is missing or empty. Skipping in SetUp also skips the
    // test body.
    if (!GetEnvironmentVariableA("DISPLAY", display, sizeof display)) GTEST_SKIP() << "no DISPLAY";
  }
  // Module path and function name are the ones spelled out in kPrompt, joined there by a colon.
  static bool Attach() { return AttachDebugger("C:\\Modules\\target.dll", "Entry", AttachWait{5, 10}); }
};

TEST_F(DebuggerBoxes, ThePromptAsksYesOrNoOverTheInstallersDialog) {
  InstallerDialogWindow dialog;
  ASSERT_NE(dialog.Handle(), nullptr);
  // Has to run before Attach, which doesn't return until its boxes are answered.
  BoxAnswerer answerer({IDNO});
  EXPECT_FALSE(Attach());
  auto boxes = answerer.Boxes();
  // After No there is no further box, only the prompt.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Varnel");
  EXPECT_EQ(boxes[0].text, kPrompt);
  EXPECT_THAT(boxes[0].buttons, ElementsAre(IDYES, IDNO));
  EXPECT_EQ(boxes[0].owner, dialog.Handle());
}

TEST_F(DebuggerBoxes, YesWithoutAJustInTimeDebuggerShowsTheInformationAndTheNotFoundMessage) {
  // Attach receives no setting, so this object only has to be in scope while it runs.
  JitDebuggerSetting none(std::nullopt);
  BoxAnswerer answerer({IDYES, IDOK, IDOK});
  // A debugger that isn't found still answers true, unlike the fault in the next test, which
  // answers false.
  EXPECT_TRUE(Attach()) << "the break stays requested";
  auto boxes = answerer.Boxes();
  EXPECT_THAT(answerer.Texts(), ElementsAre(kPrompt, kStepInto, kNotFound));
  ASSERT_EQ(boxes.size(), 3u);
  for (const ShownBox& box : boxes) EXPECT_EQ(box.caption, "Varnel");
  EXPECT_THAT(boxes[1].buttons, ElementsAre(IDOK));
  EXPECT_THAT(boxes[2].buttons, ElementsAre(IDOK));
  EXPECT_EQ(boxes[2].owner, nullptr) << "no installer dialog, no owner";
}

TEST_F(DebuggerBoxes, AFaultAfterYesShowsTheAttachFailure) {
  FailingLoadPlatform failing;
  BoxAnswerer answerer({IDYES, IDOK, IDOK});
  // The exception from LoadSystemModule must not leave Attach: it turns into false and a third
  // box. The step-into box is already shown by then, so it stays in the expected list.
  EXPECT_FALSE(Attach());
  auto boxes = answerer.Boxes();
  EXPECT_THAT(answerer.Texts(), ElementsAre(kPrompt, kStepInto, kAttachFailed));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].caption, "Varnel");
  EXPECT_THAT(boxes[2].buttons, ElementsAre(IDOK));
}

}  // namespace
