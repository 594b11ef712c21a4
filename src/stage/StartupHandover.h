#pragma once
#include <windows.h>
#include <msi.h>

#include <map>
#include <string>

#include "base/Sha256.h"

// The digests of the module copies that start-up made, by the copy's path.
using AheadCopyDigests = std::map<std::string, Sha256Digest>;

// Gives every in-script CustomAction row that targets a section of the staged file its
// hand-over record (see HandoverRecord.h) in the property named like the action, which the
// installer hands the action as CustomActionData. A package that sets that property itself
// keeps its value; the action is then not protected, and the log says so. Runs after the
// last write to the staged file: the digests are of the entries as an action will read them.
void HandOverToInScriptActions(MSIHANDLE session, const char* stagedPath, const AheadCopyDigests& copies);
