#pragma once
#include <string>

#include "WindowsApiTable.h"
#include "call/StructLayout.h"

// A layout section laid out at one width against the structure that the Windows headers
// declare, field by field: every field of the layout must start and end where fields of the
// structure start or end (a u64 over a ULARGE_INTEGER's QuadPart, a bytes[16] over a GUID's
// four members, a bytes[N] over the padding between two fields), and the layout must be as
// large as the structure. Fields past the structure's end extend it (OSVERSIONINFOEXW for the
// OSVERSIONINFOW of RtlGetVersion's prototype, told apart by its size field).
struct LayoutDifference {
  bool differs = false;
  std::string key;     // the layout's first field that differs; empty: the size alone differs
  std::string reason;  // "Field5 (char[38]) ends at 58, inside szName (char[39] at 20 .. 59)"
};

LayoutDifference CompareWithHeader(const StructLayout& layout, const ApiStructure& structure);

// The packing that the header gives the structure, when its alignment is less than its
// fields ask for (SHELLEXECUTEINFOA at 32 bits, packed to 1); 0 for none.
unsigned HeaderPacking(const ApiStructure& structure);
