#pragma once
#include <cstddef>

#include "installer/DescriptionKeys.h"

// The words of an action's call description, compared exactly (letter case counts). They
// live here, apart from the descriptor, so that tools which check description files read
// them the way the module does.

// Type codes of Return and argument entries.
enum TypeCode : int {
  TYPE_NUMBER = 1,
  TYPE_STRING = 2,
  TYPE_POINTER = 3,
  TYPE_NULL_POINTER = 4,
  TYPE_WSTRING = 5,
  TYPE_GUID = 6,
  TYPE_STRUCT = 7,  // arguments only: the address of a structure of a layout section
};

struct TypeWord {
  const char* name;
  TypeCode code;
};
// Every type name with its code.
extern const TypeWord kTypeWords[];
extern const std::size_t kTypeWordCount;
// The name of a type code; "NUMBER" for a code of no type.
const char* TypeName(int code);

// The buffer of a "STRING" or "WSTRING" argument: kDefaultBufferUnits characters (UTF-16
// units for WSTRING), or what its fourth field ("in, [P], STRING, 32768") says, from
// kMinBufferUnits (one character and the terminator) to kMaxBufferUnits.
constexpr std::size_t kDefaultBufferUnits = 1024;
constexpr std::size_t kMinBufferUnits = 2;
constexpr std::size_t kMaxBufferUnits = 1048576;
// Whether an argument of the type takes the fourth field.
bool TakesBufferUnits(int typeCode);
// Decimal digits only (no sign, no blank, no 0x) of a number in the range; false otherwise.
bool BufferUnitsOf(const char* text, std::size_t& units);

// Direction bits of an argument entry: "in" 0x01, "out" 0x10, "inout" both.
constexpr unsigned kDirectionIn = 0x01;
constexpr unsigned kDirectionOut = 0x10;
// False for any word but the three.
bool DirectionBits(const char* word, unsigned& bits);

// Key "Convention": how the called function takes its words.
enum class CallConvention {
  kStdcall,  // the callee removes its words
  kCdecl,    // the caller removes them
};
// "stdcall" (also an empty or missing entry) or "cdecl"; false for any other word.
bool ConventionOf(const char* word, CallConvention& convention);
const char* ConventionWord(CallConvention convention);

// Key "Success": which result words let the action succeed.
enum class SuccessRule {
  kNonzero,  // zero fails
  kZero,     // anything but zero fails
  kHresult,  // a negative 32-bit HRESULT fails
  kAny,      // the result never fails the action
};
// "nonzero" (also an empty or missing entry), "zero", "hresult" or "any"; false for any
// other word.
bool SuccessRuleOf(const char* word, SuccessRule& rule);
const char* SuccessWord(SuccessRule rule);
