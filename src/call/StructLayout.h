#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "call/FieldType.h"

// A layout section of the description file: the structure that a "STRUCT" argument passes
// the address of.
//
//   [MEMORYSTATUS]
//   Pack=8                      ; optional: 1, 2, 4 or 8, the largest alignment a field gets
//   Field0=size32               ; TYPE, or TYPE, VALUE
//   Field1=u32, [MEMORYLOAD]
//
// Fields are laid out as the Windows compilers lay out C structures: each at the next
// multiple of min(its alignment, Pack), the size rounded up to a multiple of the largest
// alignment used. Only ptr, str and wstr differ between the widths.

constexpr std::size_t kMaxStructBytes = 64 * 1024;
constexpr std::size_t kMaxStructFields = 256;
constexpr unsigned kDefaultPack = 8;

struct LayoutField {
  std::string key;    // "Field3"
  std::string entry;  // the entry as written
  FieldType type;
  bool hasValue = false;
  std::string value;  // VALUE as written (blanks around it taken off)
  std::size_t offset = 0;
  std::size_t size = 0;
};

struct StructLayout {
  std::string section;
  unsigned wordBytes = 4;
  unsigned pack = kDefaultPack;
  std::vector<LayoutField> fields;
  std::size_t size = 0;
  std::size_t alignment = 1;
};

// What is wrong with a layout: the section, the key ("Field3", "Pack", or empty for the
// section as a whole) and why, as a fault and as a text.
struct LayoutError {
  enum class Kind { kType, kToken };  // a field type that names no type, or any other fault
  Kind kind = Kind::kToken;           // follows from the fault
  LayoutFault fault = LayoutFault::kNoFields;
  std::string section;
  std::string key;
  std::string reason;
  // "[SECTION] Field3: reason"
  std::string Text() const;
};

// The entries of one section, however the caller holds them.
class LayoutEntries {
 public:
  virtual ~LayoutEntries() = default;
  // The entry of key; empty when it is missing.
  virtual std::string Read(const std::string& key) const = 0;
};

// Sections that cannot be layouts: the actions' own (DLL followed by digits) and those that
// start-up writes into the staged file. Letter case does not count.
bool IsReservedLayoutName(const std::string& section);

// Reads the fields (Field0 up to the first missing number) and Pack of section, and lays
// them out at the word width wordBytes (4 or 8). False with the error for an unknown type,
// a bad N, a bad Pack, no fields, more than kMaxStructFields fields or a structure larger
// than kMaxStructBytes. Values are checked apart (FieldValue.h), as they may come from
// properties.
bool ReadLayout(const std::string& section, const LayoutEntries& entries, unsigned wordBytes, StructLayout& layout,
                LayoutError& error);

// Lays out the fields' types again at layout.wordBytes and layout.pack: offsets, sizes, size
// and alignment. False (and error's reason) when the structure is larger than
// kMaxStructBytes.
bool ComputeLayout(StructLayout& layout, LayoutError& error);
