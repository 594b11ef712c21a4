#include "base/WindowingApi.h"

#include "base/ModuleState.h"

namespace {

class User32Windowing final : public WindowingApi {
 public:
  HWND FindTopWindow(const char* className) override { return FindWindowA(className, nullptr); }
  HWND FindChildWindow(HWND parent, const char* className) override {
    return FindWindowExA(parent, nullptr, className, nullptr);
  }
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override {
    return MessageBoxA(owner, text, caption, style);
  }
  int LoadResourceText(UINT id, char* buffer, int size) override {
    return LoadStringA(ModuleInstance(), id, buffer, size);
  }
  BOOL BringToForeground(HWND window) override { return SetForegroundWindow(window); }
  bool SendMessageWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                         LRESULT& answer) override {
    DWORD_PTR result = 0;
    bool answered = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
    answer = answered ? static_cast<LRESULT>(result) : 0;
    return answered;
  }
};

}  // namespace

WindowingApi& WindowingApi::Platform() {
  static User32Windowing windowing;
  return windowing;
}
