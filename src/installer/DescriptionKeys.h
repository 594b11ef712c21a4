#pragma once
#include <string>

// The keys and words of the description file, named once for the module, start-up and the
// tools alike. They are compared exactly (letter case counts) where the module reads a
// value; the INI reader finds keys and sections in any letter case. They stand in this
// layer, the lowest that reads them: a module's source is resolved here.

// Keys of an action's section.
constexpr const char* kKeyModule = "Module";
constexpr const char* kKeySource = "Source";
constexpr const char* kKeyFunc = "Func";
constexpr const char* kKeyReturn = "Return";
constexpr const char* kKeySilent = "Silent";
constexpr const char* kKeyConvention = "Convention";
constexpr const char* kKeySuccess = "Success";
// The property that gets the thread's last error after the call.
constexpr const char* kKeyLastError = "LastError";
// An installer condition that fails the action after the call, and the text the installer
// shows when the action fails (call/FailCheck.h).
constexpr const char* kKeyFailWhen = "FailWhen";
constexpr const char* kKeyFailMessage = "FailMessage";
// Arguments are "Arg0", "Arg1", ..., read up to the first missing or empty one.
constexpr const char* kKeyArgumentPrefix = "Arg";
inline std::string ArgumentKey(unsigned n) { return kKeyArgumentPrefix + std::to_string(n); }

// Values with a meaning of their own.
constexpr const char* kSilentYes = "Yes";    // Silent: the only value that silences
constexpr const char* kReturnVoid = "void";  // Return: the result is not kept
// NUMBER arguments: the session's handle, the installer's dialog window.
constexpr const char* kValueMsiHandle = "MsiHandle";
constexpr const char* kValueMsiWindowHandle = "MsiWindowHandle";

// The first field of an argument entry.
constexpr const char* kDirectionWordIn = "in";
constexpr const char* kDirectionWordOut = "out";
constexpr const char* kDirectionWordInOut = "inout";

// Kinds of a Source entry ("KIND, VALUE"). Start-up rewrites a deferred action's "Binary"
// source to the copy it made; description files have always spelled that kind so.
constexpr const char* kSourceLocal = "Local";
constexpr const char* kSourceBinary = "Binary";
constexpr const char* kSourceInstalled = "Installed";
constexpr const char* kSourceBinaryDeferred = "BinaryDefered";

// Keys of a layout section: "Pack" and the fields "Field0", "Field1", ...
constexpr const char* kKeyPack = "Pack";
constexpr const char* kKeyFieldPrefix = "Field";
inline std::string LayoutFieldKey(unsigned n) { return kKeyFieldPrefix + std::to_string(n); }

// Sections and keys that start-up adds to the staged description file.
constexpr const char* kSectionFileComponent = "FileComponent";  // file key = component id
constexpr const char* kSectionProductCode = "ProductCode";
constexpr const char* kKeyProductCode = "ProductCode";
constexpr const char* kSectionDebugger = "MsiDebugger";
constexpr const char* kKeyDebuggerSettings = "VNMsiDbgINI";  // the path of the settings' copy
// In the debugger settings file: the window that a debugger program asks to be told of calls.
constexpr const char* kSectionDebuggerSettings = "Debugger Global";
constexpr const char* kKeyDebuggerWindow = "DbgWnd";
