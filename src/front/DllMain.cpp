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
  // First: the module's own file is no copy left behind for clean-up's deletion to report as
  // in use. The installer's reference keeps the module loaded until clean-up returns.
  ReleaseModuleHold();
  return RunCleanup(session);
}
