#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// Message boxes on a real display, as a user sees them: found, read and answered by a test.
struct ShownBox {
  std::string caption;
  std::string text;
  std::vector<int> buttons;  // the visible ones among IDOK, IDCANCEL, IDYES, IDNO
  HWND owner = nullptr;

  bool HasButton(int id) const { return std::find(buttons.begin(), buttons.end(), id) != buttons.end(); }
};

// A visible dialog box (class #32770), of this process only or of any; null when none shows.
HWND FindVisibleDialog(bool ofThisProcessOnly);
ShownBox ReadDialog(HWND box);
// Clicks the button (closes the box when it has no such button) and waits until it is gone.
void AnswerDialog(HWND box, int button);
