#pragma once
#include <cstddef>
#include <string>

#include "call/ByteUnit.h"
#include "call/LayoutFault.h"

// The types of a layout section's fields ("Field0=u32, 64"), as the structures of the
// system's API hold them. Everything here takes the word width, so that both widths are
// computed (and tested) in any build.
enum class FieldKind {
  kI8,
  kU8,
  kI16,
  kU16,
  kI32,
  kU32,
  kI64,
  kU64,
  kPtr,     // a word: handles and pointer-sized integers
  kSize32,  // a u32 that holds the structure's size
  kGuid,    // 16 bytes, aligned as the GUID structure (4)
  kChar,    // char[N]: text inside the structure, N units with the terminator
  kWchar,   // wchar[N]: UTF-16 text inside the structure
  kBytes,   // bytes[N]: raw bytes
  kStr,     // a pointer to an ANSI text
  kWstr,    // a pointer to a UTF-16 text
};

struct FieldType {
  FieldKind kind = FieldKind::kU32;
  std::size_t count = 1;  // N of char[N], wchar[N] and bytes[N]
  // i64 and u64 only ("u64:MiB"): the value counts this unit, the field bytes.
  ByteUnit unit = ByteUnit::kBytes;
};

// The most units an array field holds: a field of more could not fit a structure.
constexpr std::size_t kMaxArrayUnits = 65536;

// The type of a word such as "u32", "wchar[128]" or "u64:MiB" (lower case but the unit, no
// blanks). False with the reason ("unknown field type 'f64'", "bad N in 'char[0]' ...",
// "unit 'MB' ...") and its fault (kUnknownFieldType, also for a unit that names none or stands
// on another type, kBadArrayCount) otherwise.
bool ParseFieldType(const std::string& word, FieldType& type, std::string& reason, LayoutFault& fault);
// The type as the description writes it, with its unit.
std::string FieldTypeName(const FieldType& type);
// Bytes and natural alignment at a word width of wordBytes (4 or 8).
std::size_t FieldSize(const FieldType& type, unsigned wordBytes);
std::size_t FieldAlignment(const FieldType& type, unsigned wordBytes);
// Numbers: the integer types, ptr and size32.
bool IsNumberField(FieldKind kind);
bool IsSignedField(FieldKind kind);
// UTF-16 texts, read and written through the installer's wide forms: wchar[N] and wstr.
bool IsWideField(FieldKind kind);
