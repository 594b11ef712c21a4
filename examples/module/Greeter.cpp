// An ordinary DLL that knows nothing of Windows Installer: three stdcall functions of 32-bit
// ints, called from a package through Zelk.dll (see ../Dll_.ini); its 64-bit build, in the
// x64 package, through Zelk64.dll (x64 has one convention: __stdcall changes nothing there).
//
// Build (as the build does for scripts/demo.sh; x86_64-w64-mingw32-g++-win32 for x64):
//   i686-w64-mingw32-g++-win32 -O2 -shared -static -Wl,--kill-at -o greeter.dll Greeter.cpp
// --kill-at exports the plain names (AddNumbers, not AddNumbers@8). The win32 thread variant,
// because Zelk loads and frees the module for every action: the posix variant's static runtime
// keeps a thread-local slot and handles at each load, and a long installation runs out of them.
#include <cstdio>

#define GREETER_EXPORT extern "C" __declspec(dllexport)

// The sum. Zelk fails the action when a function returns 0, so 0 + 0 fails.
GREETER_EXPORT int __stdcall AddNumbers(int first, int second) { return first + second; }

// Writes "Hello, <name>!" into greeting, a buffer of 1024 characters that Zelk provides for
// an out STRING argument. Returns 1: success.
GREETER_EXPORT int __stdcall MakeGreeting(const char* name, char* greeting) {
  std::snprintf(greeting, 1024, "Hello, %s!", name);
  return 1;
}

// Doubles the number in the cell that Zelk provides for a POINTER argument.
GREETER_EXPORT int __stdcall DoubleInPlace(int* value) {
  *value *= 2;
  return 1;
}
