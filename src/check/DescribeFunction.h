#pragma once
#include <string>

#include "WindowsApiTable.h"

// zelk-check --describe: a ready description of a call of a Windows function, from its
// prototype in the Windows headers at bits (32 or 64). The section [DLL0]: Module (the DLL
// that the documentation names), Source=Local, Func, Success and Return from the result type
// (BOOL, HRESULT, LSTATUS, NTSTATUS), one ArgN per argument word with its type and a
// direction (a const pointer in, any other pointer inout, said in a comment where the header
// cannot tell), and a layout section for each structure a parameter points at, laid out as
// the header lays it out. Properties are named after the parameters and fields ([DIRECTORYNAME]
// for lpDirectoryName): the package names its own in their place. Comments stand on lines of
// their own. False, with the reason in text, for a function the table does not have.
bool DescribeFunction(const CWindowsApiTable& api, const std::string& function, unsigned bits, std::string& text);
