#include <windows.h>
#include <msi.h>

#include "base/ModuleState.h"
#include "front/ModuleHold.h"
#include "stage/Startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleInstance(instance);
  return TRUE;
}

extern "C" UINT __stdcall ZelkStartup(MSIHANDLE session) {
  ResetExportState();
  UINT result = RunStartup(session);
  if (result == ERROR_SUCCESS)
    HoldModuleForLaterActions();
  else
    ReleaseModuleHold();
  return result;
}

extern "C" UINT __stdcall ZelkCleanup(MSIHANDLE session) {
  ResetExportState();
  UINT result = RunCleanup(session);
  ReleaseModuleHold();
  return result;
}
