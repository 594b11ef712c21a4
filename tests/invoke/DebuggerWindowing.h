#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/WindowingApi.h"
#include "invoke/FakeDebuggerPlatform.h"

// Stands in for the user interface of the debugger offer: top-level windows and the answers
// of windows to messages come from tables, message boxes are recorded and answered with
// preset buttons. Writes to the journal it shares with the platform stand-in.
class DebuggerWindowing final : public WindowingApi {
 public:
  explicit DebuggerWindowing(std::vector<std::string>& journal) : journal_(journal), override_(*this) {}

  struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
  };

  std::map<std::string, HWND> topWindows;
  std::map<HWND, LRESULT> messageAnswers;  // a window missing here answers 0
  std::set<HWND> silentWindows;            // windows that give no answer within the time
  std::vector<int> answers;                // buttons, first box first; IDOK when used up
  FaultPlan faults;

  std::vector<Box> boxes;
  std::vector<std::string> sent;  // "window message wParam lParam"
  std::vector<UINT> timeouts;     // the longest wait for each answer

  HWND FindTopWindow(const char* className) override {
    journal_.push_back(std::string("find ") + className);
    auto found = topWindows.find(className);
    return found == topWindows.end() ? nullptr : found->second;
  }
  HWND FindChildWindow(HWND, const char*) override { return nullptr; }
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override {
    journal_.push_back(std::string("box ") + text);
    boxes.push_back({owner, text, caption, style});
    faults.At("box");
    if (answers.empty()) return IDOK;
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  int LoadResourceText(UINT, char* buffer, int size) override {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  BOOL BringToForeground(HWND window) override {
    journal_.push_back("foreground " + std::to_string(reinterpret_cast<LONG_PTR>(window)));
    faults.At("foreground");
    return window != nullptr;
  }
  bool SendMessageWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                         LRESULT& answer) override {
    std::string what = std::to_string(reinterpret_cast<LONG_PTR>(window)) + " " + std::to_string(message) + " " +
                       std::to_string(wParam) + " " + std::to_string(lParam);
    journal_.push_back("send " + what);
    sent.push_back(what);
    timeouts.push_back(timeoutMs);
    answer = 0;
    if (silentWindows.count(window)) return false;
    auto found = messageAnswers.find(window);
    if (found != messageAnswers.end()) answer = found->second;
    return true;
  }

 private:
  std::vector<std::string>& journal_;
  Seam<WindowingApi>::Override override_;
};
