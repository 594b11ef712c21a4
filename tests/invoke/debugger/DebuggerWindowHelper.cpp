// zelk_debugger_window.exe <answer> <handle file> <message log> [<delay ms>]
//
// A debugger program's window for the tests: it answers the module's question (message
// 6025) with <answer>, after <delay ms> in which its thread handles nothing (a hung window;
// no delay by default). It appends "6025 <wParam> <lParam>" to <message log> for every
// question, and writes its handle in decimal to <handle file> once it is ready. It ends on
// WM_CLOSE, or by itself after two minutes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT kShallDebugMessage = WM_USER + 5001;
constexpr UINT_PTR kLifetimeTimer = 1;

LRESULT answer = 0;
DWORD delayMs = 0;
const char* messageLog = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kShallDebugMessage: {
      if (FILE* log = std::fopen(messageLog, "a")) {
        std::fprintf(log, "%u %lu %ld\n", message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
        std::fclose(log);
      }
      if (delayMs) Sleep(delayMs);
      return answer;
    }
    case WM_TIMER:
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  answer = std::strtol(argv[1], nullptr, 10);
  if (argc == 5) delayMs = std::strtoul(argv[4], nullptr, 10);
  messageLog = argv[3];

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ZelkTestDebuggerWindow";
  if (!RegisterClassA(&windowClass)) return 3;
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Zelk test debugger", WS_OVERLAPPED, 0, 0, 100, 100,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 4;
  SetTimer(window, kLifetimeTimer, 120000, nullptr);

  // Written whole under another name first, so that the test never reads half a handle.
  char partial[MAX_PATH + 8];
  std::snprintf(partial, sizeof partial, "%s.part", argv[2]);
  if (FILE* file = std::fopen(partial, "w")) {
    std::fprintf(file, "%ld\n", static_cast<long>(reinterpret_cast<LONG_PTR>(window)));
    std::fclose(file);
  }
  MoveFileExA(partial, argv[2], MOVEFILE_REPLACE_EXISTING);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
