/* zelk_ending.dll: functions that never come back to their caller, at either width, and one
 * that does.
 *
 *   OverflowsTheStack()        recurses with 256 bytes of locals per level until the stack
 *                              overflows (Wine's x64 build ends the process there, before any
 *                              handler runs; at 32 bits the call's fault guard catches it)
 *   ExitsProcess(code)         ExitProcess(code): the process ends, its DLLs told of it
 *   TerminatesProcess(code)    TerminateProcess of its own process: nothing more runs in it
 *   Echo(value)                returns value
 */
#include <windows.h>
#include <stdint.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

static volatile uint32_t neverReached = 0xFFFFFFFFu;

/* The locals are read after the inner call, so no level becomes a jump. */
static uint32_t Recurse(uint32_t depth) {
  volatile char block[256];
  block[0] = (char)depth;
  if (depth == neverReached) return 0;
  return Recurse(depth + 1) + (uint32_t)block[0];
}

EXPORT OverflowsTheStack(void) { return Recurse(0); }

EXPORT ExitsProcess(uint32_t code) {
  ExitProcess(code);
  return 0;
}

EXPORT TerminatesProcess(uint32_t code) {
  TerminateProcess(GetCurrentProcess(), code);
  return 0;
}

EXPORT Echo(uint32_t value) { return value; }
