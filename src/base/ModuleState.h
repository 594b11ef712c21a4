#pragma once
#include <windows.h>

// Process-wide state of the module, kept while it is loaded. No locks: every export runs
// on the installer's calling thread.

// The module's own instance handle, through which its string resources are loaded.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// Once an action asks for silence, no later failure of the process shows a box.
bool IsSilent();
void SetSilent();
// Only for tests, which run many actions in one process.
void ResetSilentForTests();
