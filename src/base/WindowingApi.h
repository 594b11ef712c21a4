#pragma once
#include <windows.h>

#include "base/PlatformSeam.h"

// The user-interface operations of the module: message boxes, string resources and window
// search. Tests replace them to see which box would appear without showing one.
class WindowingApi {
 public:
  virtual ~WindowingApi() = default;

  // A top-level window of the class, whatever its title; 0 when there is none.
  virtual HWND FindTopWindow(const char* className) = 0;
  // A direct child of parent with the class, whatever its title; 0 when there is none.
  virtual HWND FindChildWindow(HWND parent, const char* className) = 0;
  virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) = 0;
  // The string resource id of the module into buffer (cut to size - 1); answers its length.
  virtual int LoadResourceText(UINT id, char* buffer, int size) = 0;
  virtual BOOL BringToForeground(HWND window) = 0;
  // Sends the message and waits for its answer at most timeoutMs, and not at all while the
  // window's thread is hung. False when no answer came; answer is then 0.
  virtual bool SendMessageWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                                 LRESULT& answer) = 0;

  static WindowingApi& Platform();
};

inline WindowingApi& Windowing() { return Seam<WindowingApi>::Get(); }
