#pragma once

// Why a layout section cannot be laid out. The error's text says it to people; this says it
// to programs (the checker gives each its own finding), so that rewording a text changes
// nothing they decide.
enum class LayoutFault {
  kUnknownFieldType,  // a field's type word names no type
  kBadArrayCount,     // the N of char[N], wchar[N] or bytes[N] is no number of 1 to kMaxArrayUnits
  kBadPack,           // Pack is not 1, 2, 4 or 8
  kNoFields,          // Field0 is missing or empty
  kTooManyFields,     // more than kMaxStructFields fields
  kSizeWithValue,     // a size32 field is given a value
  kTooLarge,          // the structure is larger than kMaxStructBytes at the word width
};
