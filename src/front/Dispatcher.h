#pragma once
#include <windows.h>
#include <msi.h>

// Runs the action described by section of the staged description file: 0 on success,
// 1603 when the function's result fails the action (by the section's Success rule) or
// anything failed. No exception leaves it.
// ranFromScript, when given, tells whether the action ran from the installation script.
UINT DispatchAction(MSIHANDLE session, const char* section, bool* ranFromScript = nullptr);
