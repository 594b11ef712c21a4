#pragma once
#include <cstdint>
#include <string>

#include "call/ArgWord.h"
#include "call/ByteUnit.h"

// What numbers mean in the words of the target: 32 bits in Zelk.dll, 64 in Zelk64.dll.
// Every rule takes the width, so that both widths are tested in any build; the module
// passes kTargetWordBits.
constexpr unsigned kTargetWordBits = sizeof(ArgWord) * 8;

// The word of a NUMBER (or null_pointer) argument: the number modulo 2^bits.
std::uint64_t NumberWord(std::int64_t number, unsigned bits);

// The value cell of a POINTER argument is one word. At 64 bits a number that fits 32 bits
// (-2^31 .. 2^32-1) fills the low half and leaves the upper half zero, so that a callee that
// reads or writes a DWORD through the pointer sees the number; a wider number fills the cell.
std::uint64_t CellFromNumber(std::int64_t number, unsigned bits);
// What goes back from a cell: its low 32 bits as a signed number while the upper half is
// still zero (a callee wrote a DWORD, or nothing), else the whole cell as a signed number.
// At 32 bits: the cell as a signed 32-bit number.
std::int64_t NumberFromCell(std::uint64_t cell, unsigned bits);

// A cell with a byte unit ("POINTER:MiB") holds a count of bytes (a SIZE_T, a DWORD): the
// whole cell read unsigned, written back as a count of the unit, rounded down.
std::uint64_t UnitsFromCell(std::uint64_t cell, unsigned bits, ByteUnit unit);
// Its in-value is a count of the unit; false when the count is negative or its bytes do not
// fit the cell.
bool CellFromUnits(std::int64_t units, unsigned bits, ByteUnit unit, std::uint64_t& cell);

// Which bits of a result word count, for the action's verdict and for the Return property.
// A result that is an address (Return type POINTER, STRING or WSTRING) counts as the whole
// word. Any other result (NUMBER, null_pointer, void or no Return) is a 32-bit value: only
// its low 32 bits count, read as signed, since a function that returns a 32-bit BOOL, int
// or DWORD leaves the upper half of rax undefined.
std::int64_t CountedResult(std::uint64_t word, bool addressResult, unsigned bits);
// The counted result as the log shows it: decimal and hex, with as many hex digits as the
// bits that count; a 32-bit result whose upper half was not zero names the half it ignored.
std::string CountedResultText(std::uint64_t word, bool addressResult, unsigned bits);
