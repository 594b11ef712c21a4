#pragma once

class CIniFile;

// The debugger settings copy is a file of the temporary folder that start-up makes for every
// installation (StageDebuggerSettings) and names in the staged file's MsiDebugger section.

// Deletes the copy that the staged file at stagedPath names, when it is one that start-up
// makes: a name of the form vn<hex>.tmp directly in the temporary folder. The staged file can
// be written by any program of the user, so a name of any other form, or anywhere else, is
// kept. A copy that cannot be deleted now is listed for the next start-up.
void DeleteDebuggerSettingsCopy(const char* stagedPath);
// The same for the description as start-up left it, wherever it was read from.
void DeleteDebuggerSettingsCopy(const CIniFile& staged);
