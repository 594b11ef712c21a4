#pragma once
#include <windows.h>

#include "base/Sha256.h"

class CIniFile;

// The digest of what one action reads from the staged description file, read through the
// module's own reader: every entry of the action's section (names as listed, values as
// the action reads them), the product code, the debugger settings path and, for an
// "Installed" source, the component of its file key. Start-up takes it from the file as
// it left it; an in-script action takes it again before it trusts the file.
bool DigestActionEntries(const CIniFile& staged, const char* section, Sha256Digest& digest);

// The digest of a file's bytes, read through an open handle from where it stands.
bool DigestOpenFile(HANDLE file, Sha256Digest& digest);
