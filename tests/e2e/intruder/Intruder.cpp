// A module that an attacker would put in place of the one the package meant: it exports the
// functions of the end-to-end module, and its mere loading leaves a line "Intruder" in the
// journal (ZELK_E2E_JOURNAL), so a test can prove that its code never ran.
#include <windows.h>

#include <string>

#define INTRUDER_EXPORT extern "C" __declspec(dllexport)

namespace {

void Journal(const char* what) {
  char journal[MAX_PATH + 1] = "";
  if (!GetEnvironmentVariableA("ZELK_E2E_JOURNAL", journal, sizeof journal)) return;
  std::string line = std::string("Intruder\t-\t") + what + "\n";
  HANDLE file = CreateFileA(journal, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Journal("loaded");
  return TRUE;
}

INTRUDER_EXPORT int __stdcall AddNumbers(int, int) {
  Journal("AddNumbers");
  return 1;
}

INTRUDER_EXPORT int __stdcall RecordText(const char*) {
  Journal("RecordText");
  return 1;
}
