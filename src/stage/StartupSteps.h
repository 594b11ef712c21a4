#pragma once
#include <windows.h>
#include <msi.h>

#include "stage/StartupHandover.h"

class ProfileEntryBatch;

// The steps of start-up and clean-up, each given the session of the export.

// The package's description row, read into facts.description; FAIL_BINARY_EXTRACT naming the
// row when it cannot be read.
void ReadDescription(MSIHANDLE session, StartupFacts& facts);
// Adds a FileComponent entry (file key = component id) for every "Installed" source of the
// description, then the ProductCode entry; both go into facts too. FAIL_INVALID_FILE_KEY for
// a file key the File table lacks.
void RecordInstalledComponents(MSIHANDLE session, StartupFacts& facts);
// Copies Binary row VNMsiDbgINI to a unique file and names it in the MsiDebugger section; the
// row's debugger window setting goes into facts.
void StageDebuggerSettings(MSIHANDLE session, StartupFacts& facts);

enum class WalkMode { Preparation, Cleanup };
// Preparation: copies the modules of in-script actions of the description in facts ahead of
// time and points their Source entries in the staged file at the copies, which go into facts.
// Clean-up (facts null): deletes the copies that walked names (start-up's description kept in
// the session), or without it, those that the staged file names.
void WalkSourceEntries(MSIHANDLE session, const char* stagedPath, WalkMode mode, StartupFacts* facts = nullptr,
                       const CIniFile* walked = nullptr);
void PrepareDeferredModule(MSIHANDLE session, const char* stagedPath, const char* section, const char* rowName,
                           const char* moduleName);
// The same within a walk: the Source entry joins the walk's batch of entries.
void PrepareDeferredModule(MSIHANDLE session, const char* section, const char* rowName, const char* moduleName,
                           ProfileEntryBatch& entries, StartupFacts* facts = nullptr);
