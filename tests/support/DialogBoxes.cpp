#include "support/DialogBoxes.h"

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the static text control of a message box

struct DialogSearch {
  bool ofThisProcessOnly;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (search->ofThisProcessOnly && process != GetCurrentProcessId()) return TRUE;
  char className[64] = "";
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) == "#32770" && IsWindowVisible(window)) {
    search->found = window;
    // FALSE ends the enumeration, so the first match wins; TRUE moves on to the next window.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindVisibleDialog(bool ofThisProcessOnly) {
  DialogSearch search{ofThisProcessOnly, nullptr};
  EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

ShownBox ReadDialog(HWND box) {
  ShownBox shown;
  char text[2048] = "";
  GetWindowTextA(box, text, sizeof text);
  shown.caption = text;
  // Keeps the caption from passing for the message text if the next read stores nothing.
  text[0] = '\0';
  GetDlgItemTextA(box, kMessageTextId, text, sizeof text);
  shown.text = text;
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    HWND button = GetDlgItem(box, id);
    if (button && IsWindowVisible(button)) shown.buttons.push_back(id);
  }
  shown.owner = GetWindow(box, GW_OWNER);
  return shown;
}

void AnswerDialog(HWND box, int button) {
  HWND control = GetDlgItem(box, button);
  DWORD_PTR ignored = 0;
  if (control)
    SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  else
    PostMessageA(box, WM_CLOSE, 0, 0);
  for (int wait = 0; wait < 250 && IsWindow(box) && IsWindowVisible(box); ++wait) Sleep(20);
}
