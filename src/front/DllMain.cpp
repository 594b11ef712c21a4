/*
 * Remembers the library's instance handle when the process loads it, and passes the two installer
 * exports straight on to RunStartup and RunCleanup.
 */
#include <windows.h>
#include <msi.h>

#include "front/ModuleState.h"
#include "front/Startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleInstance(instance);
  return TRUE;
}

extern "C" UINT __stdcall ZelkStartup(MSIHANDLE session) { return RunStartup(session); }
extern "C" UINT __stdcall ZelkCleanup(MSIHANDLE session) { return RunCleanup(session); }
