#pragma once
#include <windows.h>
#include <msi.h>

#include "stage/StartupState.h"

// The session's StartupState (StartupState.h) in its private property. Read: false when the
// property holds none (or no whole one). Write: false when the installer refuses it.
bool ReadStartupState(MSIHANDLE session, StartupState& state);
bool WriteStartupState(MSIHANDLE session, const StartupState& state);
void ClearStartupState(MSIHANDLE session);
