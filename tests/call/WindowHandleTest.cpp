// "MsiWindowHandle": the installer's dialog window, or 0 when there is none.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/WindowingApi.h"
#include "call/Argument.h"
#include "call/CallSession.h"

namespace {

// Answers window searches from a table and records them.
class ScriptedWindowing final : public WindowingApi {
 public:
  // Hands this object to the windowing seam for as long as it lives, so a test creates it before
  // building the argument that searches.
  ScriptedWindowing() : override_(*this) {}

  HWND FindTopWindow(const char* className) override {
    searches.push_back(className);
    auto found = topWindows.find(className);
    return found == topWindows.end() ? nullptr : found->second;
  }
  HWND FindChildWindow(HWND parent, const char* className) override {
    searches.push_back(std::string("child of ") + std::to_string(reinterpret_cast<ArgWord>(parent)) + ": " + className);
    auto found = children.find({parent, className});
    return found == children.end() ? nullptr : found->second;
  }
  int ShowMessageBox(HWND, const char*, const char*, UINT) override { return IDOK; }
  int LoadResourceText(UINT, char* buffer, int size) override {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  BOOL BringToForeground(HWND) override { return FALSE; }
  bool SendMessageWithin(HWND, UINT, WPARAM, LPARAM, UINT, LRESULT& answer) override {
    answer = 0;
    return false;
  }

  std::map<std::string, HWND> topWindows;
  std::map<std::pair<HWND, std::string>, HWND> children;
  std::vector<std::string> searches;

 private:
  // Declared last, so it is built after the tables and destroyed before them; the searches never
  // meet a table that is not there.
  Seam<WindowingApi>::Override override_;
};

// The value is just a number in the shape of a handle, for use with the scripted tables and not
// with user32.
HWND FakeWindow(ArgWord value) { return reinterpret_cast<HWND>(value); }

ArgWord WindowWord(MSIHANDLE session) { return CNumberArgument("MsiWindowHandle", kDirectionIn, session).ValueWord(); }

using WindowHandle = CallSessionTest;

TEST_F(WindowHandle, ATopLevelDialogComesFirst) {
  ScriptedWindowing windowing;
  windowing.topWindows["MsiDialogCloseClass"] = FakeWindow(0x1110);
  windowing.topWindows["Varnel_Win"] = FakeWindow(0x2220);
  // The dialog inside the setup window is present too, so the result shows precedence and not mere
  // availability.
  windowing.children[{FakeWindow(0x2220), "MsiDialogCloseClass"}] = FakeWindow(0x2230);
  EXPECT_EQ(WindowWord(Handle()), 0x1110u);
  // One recorded search proves that a top-level hit ends the lookup at once.
  EXPECT_EQ(windowing.searches, std::vector<std::string>{"MsiDialogCloseClass"});
}

TEST_F(WindowHandle, ElseTheDialogInsideTheSetupWindow) {
  ScriptedWindowing windowing;
  windowing.topWindows["Varnel_Win"] = FakeWindow(0x2220);
  windowing.children[{FakeWindow(0x2220), "MsiDialogCloseClass"}] = FakeWindow(0x2230);
  EXPECT_EQ(WindowWord(Handle()), 0x2230u);
  EXPECT_EQ(windowing.searches,
            (std::vector<std::string>{"MsiDialogCloseClass", "Varnel_Win", "child of 8736: MsiDialogCloseClass"}));
}

TEST_F(WindowHandle, TheSetupWindowWithoutADialogGivesZero) {
  ScriptedWindowing windowing;
  windowing.topWindows["Varnel_Win"] = FakeWindow(0x2220);
  // The setup window is just a place to look in; its own handle 0x2220 is not used as a fallback.
  EXPECT_EQ(WindowWord(Handle()), 0u);
}

TEST_F(WindowHandle, NoWindowGivesZero) {
  ScriptedWindowing windowing;
  EXPECT_EQ(WindowWord(Handle()), 0u);
  // With no setup window there is no parent, so no child search follows.
  EXPECT_EQ(windowing.searches, (std::vector<std::string>{"MsiDialogCloseClass", "Varnel_Win"}));
}

// Only the number kinds know the word; null_pointer is read as a number.
TEST_F(WindowHandle, OnlyNumberArgumentsKnowTheWord) {
  ScriptedWindowing windowing;
  windowing.topWindows["MsiDialogCloseClass"] = FakeWindow(0x1110);
  // The direction makes no difference to this word: an out number argument holds the window too.
  CNumberArgument outNumber("MsiWindowHandle", kDirectionOut, Handle());
  EXPECT_EQ(outNumber.ValueWord(), 0x1110u);
  CPointerArgument pointer("MsiWindowHandle", kDirectionIn, Handle());
  // The pointer argument parses the word as a number, finds no digits and points to a cell holding
  // 0.
  EXPECT_EQ(*reinterpret_cast<const std::int32_t*>(pointer.ValueWord()), 0);
  CStringArgument string("MsiWindowHandle", kDirectionIn, Handle());
  // A string argument treats it as a literal and drops the first and last character.
  EXPECT_EQ(TextAt(string.ValueWord()), "siWindowHandl");
  // The match is case-sensitive, so this spelling falls back to number parsing and gives 0.
  CNumberArgument lowerCase("msiwindowhandle", kDirectionIn, Handle());
  EXPECT_EQ(lowerCase.ValueWord(), 0u);
}

// Real windows of the test process, found through user32.
class RealWindow {
 public:
  RealWindow(const char* className, HWND parent) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);  // a second registration of the class fails harmlessly
    handle_ = CreateWindowExA(0, className, "zelk test window", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~RealWindow() {
    if (handle_) DestroyWindow(handle_);
  }
  RealWindow(const RealWindow&) = delete;
  RealWindow& operator=(const RealWindow&) = delete;
  HWND Handle() const { return handle_; }

 private:
  HWND handle_ = nullptr;
};

// Needs a display, so it runs in a test of its own under a virtual one.
using WindowHandleOnDisplay = CallSessionTest;

TEST_F(WindowHandleOnDisplay, RealWindowsAreFound) {
  // A dialog already on the display would be found by class name and spoil the later expectations,
  // so the test stops here.
  ASSERT_EQ(WindowWord(Handle()), 0u) << "no dialog window before the test makes one";
  {
    RealWindow setup("Varnel_Win", nullptr);
    ASSERT_NE(setup.Handle(), nullptr) << "windows cannot be created here: " << GetLastError();
    EXPECT_EQ(WindowWord(Handle()), 0u) << "the setup window alone";
    RealWindow inner("MsiDialogCloseClass", setup.Handle());
    ASSERT_NE(inner.Handle(), nullptr);
    // Nothing at top level matches yet, so the answer comes from the search inside the setup
    // window.
    EXPECT_EQ(WindowWord(Handle()), reinterpret_cast<ArgWord>(inner.Handle()));
    RealWindow dialog("MsiDialogCloseClass", nullptr);
    ASSERT_NE(dialog.Handle(), nullptr);
    // The inner dialog still exists, but the new top-level one now takes precedence.
    EXPECT_EQ(WindowWord(Handle()), reinterpret_cast<ArgWord>(dialog.Handle()));
  }
  // The block's end destroyed all three windows, and the lookup is made afresh for each argument,
  // so no old handle remains.
  EXPECT_EQ(WindowWord(Handle()), 0u) << "gone with the windows";
}

}  // namespace
