#pragma once
#include <windows.h>
#include <msi.h>

#include <cstddef>
#include <cstdint>

#include "base/FixedText.h"
#include "call/PropertyReference.h"

class WideTextBuffer;

// The value of the property that reference ("[NAME]") names; FAIL_PROPERTY_GET with NAME
// when the installer cannot deliver it (a value of 1024 or more characters included).
void ReadPropertyText(MSIHANDLE session, const char* reference, LongText& buffer);
// The same into a buffer of capacity characters: a value must be shorter than capacity.
void ReadPropertyText(MSIHANDLE session, const char* reference, char* buffer, std::size_t capacity);
// The number as wide as the x64 build's words; the 32-bit build keeps its low 32 bits.
std::int64_t ReadPropertyNumber(MSIHANDLE session, const char* reference);
// FAIL_PROPERTY_SET with name when the installer refuses. A null text is passed on as it is.
void WritePropertyText(MSIHANDLE session, const char* name, const char* text);
// Signed decimal.
void WritePropertyNumber(MSIHANDLE session, const char* name, std::int64_t value);

// The same through the installer's wide forms (MsiGetPropertyW / MsiSetPropertyW), for
// "WSTRING": 1024 units with the terminator, FAIL_PROPERTY_GET / FAIL_PROPERTY_SET as above.
void ReadPropertyWideText(MSIHANDLE session, const char* reference, WideTextBuffer& buffer);
void ReadPropertyWideText(MSIHANDLE session, const char* reference, wchar_t* buffer, std::size_t capacity);
void WritePropertyWideText(MSIHANDLE session, const char* name, const wchar_t* text);
