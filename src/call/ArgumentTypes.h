#pragma once
#include <cstddef>

#include "call/ByteUnit.h"

// The types of Return and argument entries, one row each: what the descriptor, the checker
// and zelk-run know of a type. The rest is the type's own file, which makes its argument,
// describes it for the log and writes it back (call/Argument.h).
//
// A list rather than an array alone: the Linux build of zelk-check reads the rows but cannot
// link the Windows code that makes arguments, so both the rows below (every build) and the
// factories (call/Argument.h, FunctionCall.cpp; the Windows build) are expanded from it.
//
// ROW(CODE, NUMBER, FACTORY, NAME, VALUE, BUFFER, UNIT, WRITES, WIDE, RETURN):
//   CODE, NUMBER  the type code and its number
//   FACTORY       the function that makes the argument (ArgumentFactory, call/Argument.h)
//   NAME          the type's word in an entry, compared exactly (letter case counts)
//   VALUE         what the entry's value is (ArgumentValue)
//   BUFFER        takes a fourth field, the buffer's size: "out, [P], STRING, 32768"
//   UNIT          an argument's word may carry a byte unit (call/ByteUnit.h): "POINTER:MiB"
//   WRITES        out and inout write back after the call: to the property the value
//                 names, or for a layout to the layout's property fields
//   WIDE          its texts go through the installer's wide forms (UTF-16), shown as UTF-8
//   RETURN        it can be a Return type
// A new type takes the next number. The rows keep their columns.
// clang-format off
//    CODE          NUMBER  FACTORY                 NAME            VALUE                   BUFFER UNIT   WRITES WIDE   RETURN
#define ZELK_ARGUMENT_TYPES(ROW)                                                                                              \
  ROW(TYPE_NUMBER,       1, MakeNumberArgument,     "NUMBER",       ArgumentValue::kNumber, false, false, false, false, true) \
  ROW(TYPE_STRING,       2, MakeStringArgument,     "STRING",       ArgumentValue::kText,   true,  false, true,  false, true) \
  ROW(TYPE_POINTER,      3, MakePointerArgument,    "POINTER",      ArgumentValue::kNumber, false, true,  true,  false, true) \
  ROW(TYPE_NULL_POINTER, 4, MakeNumberArgument,     "null_pointer", ArgumentValue::kNumber, false, false, false, false, true) \
  ROW(TYPE_WSTRING,      5, MakeWideStringArgument, "WSTRING",      ArgumentValue::kText,   true,  false, true,  true,  true) \
  ROW(TYPE_GUID,         6, MakeGuidArgument,       "GUID",         ArgumentValue::kGuid,   false, false, true,  false, true) \
  ROW(TYPE_STRUCT,       7, MakeStructArgument,     "STRUCT",       ArgumentValue::kLayout, false, false, true,  false, false)
// clang-format on

#define ZELK_TYPE_CODE(code, number, ...) code = number,
enum TypeCode : int { ZELK_ARGUMENT_TYPES(ZELK_TYPE_CODE) };
#undef ZELK_TYPE_CODE

// What the value of an entry of the type is; a property reference "[NAME]" stands for the
// property's value wherever a value is read.
enum class ArgumentValue {
  kNumber,  // a number (decimal, or 0x and hex digits), MsiHandle or MsiWindowHandle
  kText,    // a literal between two delimiters, which the function gets without them
  kGuid,    // a GUID in registry form between two delimiters
  kLayout,  // the name of a layout section: the structure (call/StructLayout.h)
};

struct ArgumentType {
  const char* name;
  TypeCode code;
  ArgumentValue value;
  bool takesBufferUnits;
  bool takesByteUnit;
  bool writesBack;
  bool wide;
  bool returnable;
};

#define ZELK_TYPE_ROW(code, number, factory, name, ...) ArgumentType{name, code, __VA_ARGS__},
inline constexpr ArgumentType kArgumentTypes[] = {ZELK_ARGUMENT_TYPES(ZELK_TYPE_ROW)};
#undef ZELK_TYPE_ROW
inline constexpr std::size_t kArgumentTypeCount = sizeof kArgumentTypes / sizeof kArgumentTypes[0];

// The row of a type word, compared exactly; null for a word that names no type. A Return
// entry's type is looked up so.
const ArgumentType* FindArgumentType(const char* name);
// The row of an argument entry's type word: a row's name, or the name of a row that takes a
// unit followed by a colon and the unit ("POINTER:MiB", which sets unit); null for any other
// word. unit is kBytes for a word without one.
const ArgumentType* FindArgumentTypeWord(const char* word, ByteUnit& unit);
// The row of a type code; null for a code of no type.
const ArgumentType* ArgumentTypeOf(int code);

// What an out or inout argument of the type writes after the call.
enum class OutTarget {
  kNothing,        // its value is read, never written
  kValueProperty,  // the property its value names, which an out direction needs
  kLayoutFields,   // the property fields of the layout section its value names
};
constexpr OutTarget OutTargetOf(const ArgumentType& type) {
  if (!type.writesBack) return OutTarget::kNothing;
  return type.value == ArgumentValue::kLayout ? OutTarget::kLayoutFields : OutTarget::kValueProperty;
}
