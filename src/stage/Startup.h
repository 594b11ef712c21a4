#pragma once
#include <windows.h>
#include <msi.h>

// Bracket an installation: start-up stages the description file and what later actions
// need (sequenced once more, it refreshes the in-script actions' records); clean-up removes
// the copies and the staged file. No exception leaves either.
UINT RunStartup(MSIHANDLE session);
UINT RunCleanup(MSIHANDLE session);

// The exports that run them: the targets of their CustomAction rows.
constexpr const char* kStartupExport = "ZelkStartup";
constexpr const char* kCleanupExport = "ZelkCleanup";
