#include <windows.h>

#include "SystemFolder.h"

namespace {

bool Folder(UINT(WINAPI* get)(LPSTR, UINT), std::string& path) {
  char buffer[MAX_PATH + 1];
  const UINT length = get(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return false;
  path.assign(buffer, length);
  return true;
}

bool RunsUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

// A 32-bit checker on 64-bit Windows sees SysWOW64 as System32; the 64-bit one is Sysnative
// to it. A 64-bit checker finds the 32-bit DLLs in the WOW64 folder.
bool HostSystemFolder(bool x64, SystemFolder& folder) {
  constexpr bool kChecker64 = sizeof(void*) == 8;
  std::string path;
  bool found = false;
  if (x64 == kChecker64) {
    found = Folder(&GetSystemDirectoryA, path);
  } else if (!x64) {
    found = Folder(&GetSystemWow64DirectoryA, path);
  } else if (RunsUnderWow64() && Folder(&GetWindowsDirectoryA, path)) {
    path += "\\Sysnative";
    found = true;
  }
  if (!found || !HasFileNamed(path, "kernel32.dll")) return false;
  folder.path = path;
  folder.origin = "the system folder " + path;
  folder.standIn = false;
  return true;
}
