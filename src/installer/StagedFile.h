#pragma once
#include <windows.h>
#include <msi.h>

#include "base/FixedText.h"

// The Binary rows of the description and of the debugger settings (the sections and keys
// that start-up adds to the staged file are in installer/DescriptionKeys.h).
constexpr const char* kDescriptionRow = "Dll_.ini";
constexpr const char* kDebuggerSettingsRow = "VNMsiDbgINI";

// "DLL_<ProductCode>.ini", the per-product name of the staged description file.
void GetStagedFileName(MSIHANDLE session, ValueText& name);
// The same in two steps, for start-up, which needs the product code itself too: one read.
void ReadProductCode(MSIHANDLE session, ValueText& productCode);
void StagedFileNameOf(const char* productCode, ValueText& name);
// name in the temporary folder, joined with exactly one backslash. False, leaving path as
// it was, when the folder cannot be had or folder and name do not fit 259 characters.
bool MakeTempPath(const char* name, ValueText& path);
