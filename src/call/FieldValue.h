#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "call/FieldType.h"
#include "call/StructLayout.h"

// The values of a layout's fields, between their text (an entry's literal or a property's
// value) and their bytes inside the structure (little-endian, field.size bytes).

// Whether the field's VALUE is a property reference "[NAME]", and the name.
bool IsPropertyField(const LayoutField& field);
std::string FieldPropertyName(const LayoutField& field);

// The text between the two delimiters of a text literal ('x', "x" or any other pair); false
// when the value is shorter than two characters.
bool LiteralInside(const std::string& value, std::string& text);

// The bytes of text for a number, guid, bytes[N] or char[N] field at the word width
// wordBytes; false and the reason when it is no such value or does not fit.
//   numbers: decimal with optional sign, or 0x hex (the bit pattern); unsigned types take no
//            sign; decimal must lie in the type's range (ptr: signed or unsigned); empty is 0;
//            a field with a unit takes a count of that unit, whose bytes must fit too
//   guid:    registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
//   bytes:   an even number of hex digits, at most 2N; the rest stays zero
//   char:    at most N-1 characters, terminated (the text as given, no delimiters)
bool EncodeFieldText(const FieldType& type, unsigned wordBytes, const std::string& text, unsigned char* at,
                     std::string& reason);
// The text written back for the bytes of a number, guid, bytes[N] or char[N] field: numbers
// as decimal (signed types and ptr signed; a field with a unit in that unit, rounded down), GUIDs in upper-case
// registry form, bytes as upper-case hex, char[N] up to its terminator (the last unit gives way when there is none).
std::string DecodeFieldText(const FieldType& type, unsigned wordBytes, const unsigned char* at);

// The little-endian number of size bytes, and back.
std::uint64_t ReadLittleEndian(const unsigned char* at, std::size_t size);
void WriteLittleEndian(unsigned char* at, std::size_t size, std::uint64_t value);
