#pragma once
#include <windows.h>

#include "base/Sha256.h"

// The digest of a file's bytes, read through an open handle from where it stands.
bool DigestOpenFile(HANDLE file, Sha256Digest& digest);
