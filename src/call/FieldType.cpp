#include "call/FieldType.h"

namespace {

struct ScalarWord {
  const char* name;
  FieldKind kind;
};

constexpr ScalarWord kScalarWords[] = {
    {"i8", FieldKind::kI8},     {"u8", FieldKind::kU8},         {"i16", FieldKind::kI16},   {"u16", FieldKind::kU16},
    {"i32", FieldKind::kI32},   {"u32", FieldKind::kU32},       {"i64", FieldKind::kI64},   {"u64", FieldKind::kU64},
    {"ptr", FieldKind::kPtr},   {"size32", FieldKind::kSize32}, {"guid", FieldKind::kGuid}, {"str", FieldKind::kStr},
    {"wstr", FieldKind::kWstr},
};

constexpr ScalarWord kArrayWords[] = {
    {"char", FieldKind::kChar},
    {"wchar", FieldKind::kWchar},
    {"bytes", FieldKind::kBytes},
};

// The unit of "i64:KiB" and the like: the count goes into the field in bytes.
bool ParseUnitFieldType(const std::string& word, FieldType& type, std::string& reason) {
  std::string base, unitWord;
  SplitUnitSuffix(word, base, unitWord);
  if (base != "i64" && base != "u64") {
    reason = "unit on '" + word + "': only i64 and u64 take a unit (u64:MiB)";
    return false;
  }
  if (!ByteUnitOf(unitWord, type.unit)) {
    reason = "unit '" + unitWord + "' in '" + word + "': the units are " + kByteUnitNames + " (letter case counts)";
    return false;
  }
  type.kind = base == "i64" ? FieldKind::kI64 : FieldKind::kU64;
  type.count = 1;
  return true;
}

}  // namespace

bool ParseFieldType(const std::string& word, FieldType& type, std::string& reason, LayoutFault& fault) {
  type.unit = ByteUnit::kBytes;
  if (word.find(':') != std::string::npos) {
    if (ParseUnitFieldType(word, type, reason)) return true;
    fault = LayoutFault::kUnknownFieldType;
    return false;
  }
  for (const ScalarWord& scalar : kScalarWords) {
    if (word == scalar.name) {
      type.kind = scalar.kind;
      type.count = 1;
      return true;
    }
  }
  const std::size_t open = word.find('[');
  if (open != std::string::npos) {
    for (const ScalarWord& array : kArrayWords) {
      if (word.compare(0, open, array.name) != 0) continue;
      // Decimal digits between the brackets, 1 to kMaxArrayUnits, and nothing after them.
      std::size_t units = 0;
      std::size_t at = open + 1;
      bool digits = false;
      for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at) {
        digits = true;
        units = units * 10 + static_cast<std::size_t>(word[at] - '0');
        if (units > kMaxArrayUnits) break;
      }
      const bool closed = at + 1 == word.size() && word[at] == ']';
      if (!digits || !closed || units < 1 || units > kMaxArrayUnits) {
        reason = "bad N in '" + word + "': N is a decimal number of 1 to " + std::to_string(kMaxArrayUnits);
        fault = LayoutFault::kBadArrayCount;
        return false;
      }
      type.kind = array.kind;
      type.count = units;
      return true;
    }
  }
  reason = "unknown field type '" + word +
           "' (i8 u8 i16 u16 i32 u32 i64 u64 ptr size32 guid char[N] wchar[N] bytes[N] str wstr; i64 and u64 "
           "take a unit: u64:MiB)";
  fault = LayoutFault::kUnknownFieldType;
  return false;
}

std::string FieldTypeName(const FieldType& type) {
  for (const ScalarWord& scalar : kScalarWords)
    if (scalar.kind == type.kind) return scalar.name + ByteUnitSuffix(type.unit);
  for (const ScalarWord& array : kArrayWords)
    if (array.kind == type.kind) return std::string(array.name) + "[" + std::to_string(type.count) + "]";
  return "?";
}

std::size_t FieldSize(const FieldType& type, unsigned wordBytes) {
  switch (type.kind) {
    case FieldKind::kI8:
    case FieldKind::kU8:
      return 1;
    case FieldKind::kI16:
    case FieldKind::kU16:
      return 2;
    case FieldKind::kI32:
    case FieldKind::kU32:
    case FieldKind::kSize32:
      return 4;
    case FieldKind::kI64:
    case FieldKind::kU64:
      return 8;
    case FieldKind::kPtr:
    case FieldKind::kStr:
    case FieldKind::kWstr:
      return wordBytes;
    case FieldKind::kGuid:
      return 16;
    case FieldKind::kChar:
    case FieldKind::kBytes:
      return type.count;
    case FieldKind::kWchar:
      return type.count * 2;
  }
  return 0;
}

// A scalar aligns to its size; the GUID structure to its widest member (a 32-bit Data1);
// an array to its unit.
std::size_t FieldAlignment(const FieldType& type, unsigned wordBytes) {
  switch (type.kind) {
    case FieldKind::kGuid:
      return 4;
    case FieldKind::kChar:
    case FieldKind::kBytes:
      return 1;
    case FieldKind::kWchar:
      return 2;
    default:
      return FieldSize(type, wordBytes);
  }
}

bool IsNumberField(FieldKind kind) {
  switch (kind) {
    case FieldKind::kGuid:
    case FieldKind::kChar:
    case FieldKind::kWchar:
    case FieldKind::kBytes:
    case FieldKind::kStr:
    case FieldKind::kWstr:
      return false;
    default:
      return true;
  }
}

bool IsSignedField(FieldKind kind) {
  return kind == FieldKind::kI8 || kind == FieldKind::kI16 || kind == FieldKind::kI32 || kind == FieldKind::kI64 ||
         kind == FieldKind::kPtr;
}

bool IsWideField(FieldKind kind) { return kind == FieldKind::kWchar || kind == FieldKind::kWstr; }
