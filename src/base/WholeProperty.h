#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "base/WholeText.h"

// The whole value of a property, of any length: read into a buffer of kFirstReadSize bytes
// first, so that the usual value costs the installer one call and only a longer one a
// second. ERROR_SUCCESS, or the answer of the read that failed (value is then empty).
// A caller that expects long values may read more at first (firstReadSize bytes).
UINT ReadWholeProperty(MSIHANDLE session, const char* name, std::string& value, DWORD firstReadSize = kFirstReadSize);
// The same through the installer's wide form: sizes count UTF-16 units.
UINT ReadWholeWideProperty(MSIHANDLE session, const wchar_t* name, std::wstring& value,
                           DWORD firstReadSize = kFirstReadSize);
