#pragma once
#include <windows.h>
#include <msi.h>

#include "base/FixedText.h"

// Sections and keys that start-up adds to the staged description file.
constexpr const char* kSectionFileComponent = "FileComponent";
constexpr const char* kSectionProductCode = "ProductCode";
constexpr const char* kKeyProductCode = "ProductCode";
constexpr const char* kSectionDebugger = "MsiDebugger";
constexpr const char* kKeyDebuggerSettings = "VNMsiDbgINI";
// In the debugger settings file: the window that a debugger program asks to be told of calls.
constexpr const char* kSectionDebuggerSettings = "Debugger Global";
constexpr const char* kKeyDebuggerWindow = "DbgWnd";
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
