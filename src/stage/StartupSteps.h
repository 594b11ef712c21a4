#pragma once
#include <windows.h>
#include <msi.h>

#include "stage/StartupHandover.h"

class ProfileEntryBatch;

// The steps of start-up and clean-up, each given the session of the export.

// Adds a FileComponent entry (file key = component id) for every "Installed" source, then
// the ProductCode entry. FAIL_INVALID_FILE_KEY for a file key the File table lacks.
void RecordInstalledComponents(MSIHANDLE session);

enum class WalkMode { Preparation, Cleanup };
// Preparation: copies the modules of in-script actions ahead of time and points their
// Source entries at the copies, whose digests go into copies when given. Clean-up: deletes
// those copies.
void WalkSourceEntries(MSIHANDLE session, const char* stagedPath, WalkMode mode,
                       AheadCopyDigests* copies = nullptr);
void PrepareDeferredModule(MSIHANDLE session, const char* stagedPath, const char* section,
                           const char* rowName, const char* moduleName);
// The same within a walk: the Source entry joins the walk's batch of entries.
void PrepareDeferredModule(MSIHANDLE session, const char* section, const char* rowName,
                           const char* moduleName, ProfileEntryBatch& entries,
                           AheadCopyDigests* copies = nullptr);
