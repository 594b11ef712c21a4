#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/WindowingApi.h"

// Stands in for the user interface: records every message box instead of showing it and
// answers with a preset button; string resources and window search stay real.
class RecordingWindowing final : public WindowingApi {
 public:
  struct Box {
    std::string text;
    std::string caption;
    UINT style;
    HWND owner;
  };

  RecordingWindowing() : override_(*this) {}

  HWND FindTopWindow(const char* className) override { return WindowingApi::Platform().FindTopWindow(className); }
  HWND FindChildWindow(HWND parent, const char* className) override {
    return WindowingApi::Platform().FindChildWindow(parent, className);
  }
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override {
    boxes.push_back({text, caption, style, owner});
    if (onBox) onBox();
    return answers.empty() ? IDOK : NextAnswer();
  }
  int LoadResourceText(UINT id, char* buffer, int size) override {
    return WindowingApi::Platform().LoadResourceText(id, buffer, size);
  }
  BOOL BringToForeground(HWND window) override { return WindowingApi::Platform().BringToForeground(window); }
  bool SendMessageWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                         LRESULT& answer) override {
    messagedWindows.push_back(window);
    return WindowingApi::Platform().SendMessageWithin(window, message, wParam, lParam, timeoutMs, answer);
  }

  std::vector<Box> boxes;
  std::vector<HWND> messagedWindows;  // every window sent a message, in order
  std::vector<int> answers;           // buttons to answer with, first box first; IDOK when used up
  std::function<void()> onBox;        // runs while a box is up

 private:
  int NextAnswer() {
    int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  Seam<WindowingApi>::Override override_;
};
