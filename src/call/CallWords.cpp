#include "call/CallWords.h"

#include <cstring>

namespace {

bool Is(const char* word, const char* expected) { return std::strcmp(word, expected) == 0; }

}  // namespace

const char* TypeName(int code) {
  const ArgumentType* type = ArgumentTypeOf(code);
  return type ? type->name : "NUMBER";
}

bool TakesBufferUnits(int typeCode) {
  const ArgumentType* type = ArgumentTypeOf(typeCode);
  return type && type->takesBufferUnits;
}

bool BufferUnitsOf(const char* text, std::size_t& units) {
  if (!text || !*text) return false;
  std::size_t number = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + static_cast<std::size_t>(*c - '0');
    if (number > kMaxBufferUnits) return false;  // also keeps the sum from overflowing
  }
  if (number < kMinBufferUnits) return false;
  units = number;
  return true;
}

bool DirectionBits(const char* word, unsigned& bits) {
  if (Is(word, "in"))
    bits = kDirectionIn;
  else if (Is(word, "out"))
    bits = kDirectionOut;
  else if (Is(word, "inout"))
    bits = kDirectionIn | kDirectionOut;
  else
    return false;
  return true;
}

bool ConventionOf(const char* word, CallConvention& convention) {
  if (!word || !*word || Is(word, "stdcall"))
    convention = CallConvention::kStdcall;
  else if (Is(word, "cdecl"))
    convention = CallConvention::kCdecl;
  else
    return false;
  return true;
}

const char* ConventionWord(CallConvention convention) {
  return convention == CallConvention::kCdecl ? "cdecl" : "stdcall";
}

bool SuccessRuleOf(const char* word, SuccessRule& rule) {
  if (!word || !*word || Is(word, "nonzero"))
    rule = SuccessRule::kNonzero;
  else if (Is(word, "zero"))
    rule = SuccessRule::kZero;
  else if (Is(word, "hresult"))
    rule = SuccessRule::kHresult;
  else if (Is(word, "any"))
    rule = SuccessRule::kAny;
  else
    return false;
  return true;
}

const char* SuccessWord(SuccessRule rule) {
  switch (rule) {
    case SuccessRule::kZero:
      return "zero";
    case SuccessRule::kHresult:
      return "hresult";
    case SuccessRule::kAny:
      return "any";
    default:
      return "nonzero";
  }
}
