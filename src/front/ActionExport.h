#pragma once
#include <windows.h>
#include <msi.h>

// The shared body of the entry points DLL0 .. DLL1000: the section name "DLL<number>" and
// the dispatcher. Never lets an exception out.
UINT RunActionExport(int number, MSIHANDLE session);
