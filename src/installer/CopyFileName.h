#pragma once
#include "base/FixedText.h"

class IniCodePage;

// The name under which a copy asked for as `requested` is made in the temporary folder:
// only the part after the last '\\', '/' or ':' (found as the code page splits characters, see
// LastPathComponent), so that no folder part or drive can take the copy elsewhere. False
// when that part names no ordinary file (empty, only dots and blanks, a device name such as
// NUL or COM1, or a lead byte without a trail byte); the caller then picks a unique name.
bool CopyFileNameOf(const IniCodePage& codePage, const char* requested, ValueText& name);
