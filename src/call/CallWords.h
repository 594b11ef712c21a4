#pragma once
#include <cstddef>

#include "call/ArgumentTypes.h"
#include "installer/DescriptionKeys.h"

// The words of an action's call description, compared exactly (letter case counts). They
// live here, apart from the descriptor, so that tools which check description files read
// them the way the module does.

// The type names and codes are rows of the type table (call/ArgumentTypes.h).
using TypeWord = ArgumentType;
inline constexpr const auto& kTypeWords = kArgumentTypes;
inline constexpr std::size_t kTypeWordCount = kArgumentTypeCount;
// The name of a type code; "NUMBER" for a code of no type.
const char* TypeName(int code);

// The buffer of a "STRING" or "WSTRING" argument: kDefaultBufferUnits characters (UTF-16
// units for WSTRING), or what its fourth field ("in, [P], STRING, 32768") says, from
// kMinBufferUnits (one character and the terminator) to kMaxBufferUnits.
constexpr std::size_t kDefaultBufferUnits = 1024;
constexpr std::size_t kMinBufferUnits = 2;
constexpr std::size_t kMaxBufferUnits = 1048576;
// Whether an argument of the type takes the fourth field (the table's BUFFER).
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
