#pragma once
#include <string>

#include "WindowsApiTable.h"

// What the prototypes of the Windows API table mean to a call that Zelk makes: the words a
// parameter takes, the text it points at, the field type of Zelk's layouts that holds a field
// of a structure. Used by the checks and by zelk-check --describe alike.

// The prototype of a function that a Local system DLL exports, as the headers declare it at
// bits (32 or 64): null when the module is no system DLL (named bare or in a system folder),
// the table has no such function, or the import libraries name other DLLs for it.
const ApiPrototype* SystemPrototype(const CWindowsApiTable& api, unsigned bits, const std::string& sourceKind,
                                    const std::string& module, const std::string& func);

// The argument words of a parameter: at 32 bits one per 4 bytes of its size (a LONGLONG or a
// POINT by value takes two); at 64 bits one, whatever its size (a structure of more than
// 8 bytes, or of a size other than 1, 2, 4 or 8, is passed as the address of a copy).
unsigned ParameterWords(const ApiValue& parameter, unsigned bits);
unsigned PrototypeWords(const ApiPrototype& prototype, unsigned bits);
// A structure that x64 passes by value as the address of a copy.
bool PassedAsCopyAddress(const ApiValue& parameter, unsigned bits);

// The kind of text that a pointer parameter or result points at: char (ANSI) or wchar_t
// (UTF-16). kNone for anything else (bytes, void, numbers).
enum class TextKind { kNone, kAnsi, kWide };
TextKind PointedText(const ApiType& type);

// A handle, pointer or pointer-sized integer (ULONG_PTR, SIZE_T) at 64 bits.
bool IsPointerSized(const ApiValue& parameter, unsigned bits);
// A handle of a predefined registry key: a parameter of type HKEY.
bool IsRegistryKey(const ApiValue& parameter);

// "LPCWSTR lpDirectoryName", or the spelling alone for a parameter without a name.
std::string ParameterText(const ApiValue& parameter);
// The declaration: "WINBOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, ...)".
std::string PrototypeText(const ApiPrototype& prototype);

// The field type word of a layout section that holds a structure's field of this type at
// its size: u8 .. u64 and i8 .. i64 for numbers, ptr for pointers, guid for a GUID, char[N]
// and wchar[N] for arrays of text units, bytes[N] for anything else (arrays of numbers,
// structures, floating-point numbers). A bit field holds its storage unit.
std::string FieldWordOf(const ApiValue& field);
// A structure of the table, a union, or a member structure: no leaf that a layout holds.
bool IsRecord(const ApiType& type);
