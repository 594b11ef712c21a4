#pragma once
#include <windows.h>

// Process-wide state of the module, kept while it is loaded. No locks: every export runs
// on the installer's calling thread.

// The module's own instance handle, through which its string resources are loaded.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// Once an action asks for silence, no later failure of its export shows a box.
bool IsSilent();
void SetSilent();
// What every export starts from, as from a fresh load: the module may stay loaded between the
// actions of an installation (front/ModuleHold.h), and nothing of one action carries into the
// next.
void ResetExportState();
// Only for tests, which run many actions in one process.
void ResetSilentForTests();
