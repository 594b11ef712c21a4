#pragma once
#include <windows.h>
#include <msi.h>

// Bracket an installation: start-up stages the description file and what later actions
// need; clean-up removes the copies and the staged file. No exception leaves either.
UINT RunStartup(MSIHANDLE session);
UINT RunCleanup(MSIHANDLE session);
