#pragma once
#include "front/FixedText.h"

// The name under which a copy asked for as `requested` is made in the temporary folder:
// only the part after the last '\\', '/' or ':', so that no folder part or drive can take
// the copy elsewhere. False when that part names no ordinary file (empty, only dots and
// blanks, or a device name such as NUL or COM1); the caller then picks a unique name.
bool CopyFileNameOf(const char* requested, ValueText& name);
