#include <windows.h>
#include <msi.h>

#include "base/ModuleState.h"
#include "stage/Startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleInstance(instance);
  return TRUE;
}

extern "C" UINT __stdcall ZelkStartup(MSIHANDLE session) { return RunStartup(session); }
extern "C" UINT __stdcall ZelkCleanup(MSIHANDLE session) { return RunCleanup(session); }
