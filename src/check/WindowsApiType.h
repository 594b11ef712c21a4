#pragma once
#include <string>
#include <string_view>
#include <vector>

// The type words of the Windows API table (WindowsApiTable.h): what a parameter, a result or a
// field is, as the C compiler sees it once every typedef is looked through.
//
//   word  := ["const-"] base
//   base  := "void" | "char" | "wchar" | ("i" | "u" | "f") BYTES | "struct:" NAME | "union:" NAME
//          | "ptr>" word | "array[" COUNT "]>" word | "bits[" OFFSET ":" WIDTH "]>" word
//          | "func" | "vector" | "other"
//
// "char" is C's plain char, "wchar" a type that wchar_t names (WCHAR, OLECHAR): text, where
// i1, u1 (BYTE) and u2 (WORD, USHORT) are numbers. NAME is a structure's tag, or the typedef
// that names a structure without one, or "-" for neither. An LPCWSTR is "ptr>const-wchar",
// an HKEY "ptr>struct:HKEY__", a DWORD "u4", a WCHAR[128] field "array[128]>wchar".
enum class ApiTypeKind {
  Void,
  Char,
  WideChar,
  Signed,
  Unsigned,
  Float,
  Struct,
  Union,
  Pointer,
  Array,
  BitField,
  Function,
  Vector,
  Other
};

struct ApiTypeStep {
  ApiTypeKind kind = ApiTypeKind::Other;
  bool isConst = false;
  unsigned bytes = 0;      // Signed, Unsigned, Float
  std::string record;      // Struct, Union
  unsigned count = 0;      // Array: its elements
  unsigned bitOffset = 0;  // BitField: within its storage unit
  unsigned bitWidth = 0;   // BitField
};

// A type word's steps from the outside in: an LPCWSTR is a Pointer step, then a const
// WideChar step. Every step but the last is a Pointer, an Array or a BitField.
struct ApiType {
  std::vector<ApiTypeStep> steps;

  bool IsPointer() const { return !steps.empty() && steps.front().kind == ApiTypeKind::Pointer; }
  // What a pointer points at; null for any other type.
  const ApiTypeStep* Pointee() const { return IsPointer() ? &steps[1] : nullptr; }
};

// False, with the reason, for a word outside the grammar above.
bool ParseApiType(std::string_view word, ApiType& type, std::string& reason);
