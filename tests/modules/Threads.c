/* zelk_threads.dll: callees that start a thread running in this module's code, then fail.
 * Each thread sleeps a while, so it is still inside the module when the call has failed.
 *
 *   StartsThreadThenFaults()               stdcall: starts the thread, then reads address 0x10
 *   StartsThreadThenLeavesArguments(a, b)  cdecl: starts the thread, returns a + b
 *   ThreadEnded(milliseconds)              stdcall: waits that long for the last thread
 *                                          started to end; 1 when it has run to its end
 */
#include <windows.h>
#include <stdint.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

static HANDLE lastThread;
static volatile LONG threadsFinished;
static volatile uintptr_t unmappedAddress = 0x10;

static DWORD WINAPI RunsInTheModule(void* unused) {
  (void)unused;
  Sleep(300);
  InterlockedIncrement(&threadsFinished);
  return 0;
}

static void StartThread(void) {
  if (lastThread) CloseHandle(lastThread);
  lastThread = CreateThread(NULL, 0, RunsInTheModule, NULL, 0, NULL);
}

EXPORT StartsThreadThenFaults(void) {
  StartThread();
  return *(volatile uint32_t*)unmappedAddress;
}

__declspec(dllexport) uint32_t __cdecl StartsThreadThenLeavesArguments(uint32_t a, uint32_t b) {
  StartThread();
  return a + b;
}

EXPORT ThreadEnded(uint32_t milliseconds) {
  return lastThread && WaitForSingleObject(lastThread, milliseconds) == WAIT_OBJECT_0 && threadsFinished > 0;
}
