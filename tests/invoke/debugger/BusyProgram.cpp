// zelk_busy_program.exe <busy ms>
//
// A windowed program that is busy for <busy ms> before it first looks at its input (a
// debugger that never becomes idle, for as long as the test needs), then is idle for half a
// second and ends.
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  Sleep(static_cast<DWORD>(std::strtoul(commandLine, nullptr, 10)));
  MSG message;
  for (int round = 0; round < 50; ++round) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  return 0;
}
