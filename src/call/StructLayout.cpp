#include "call/StructLayout.h"

#include <algorithm>

#include "base/TrimBlanks.h"
#include "installer/DescriptionKeys.h"

namespace {

std::string Trimmed(const std::string& text) { return std::string(TrimBlanks(text, kFieldBlanks)); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return i == a.size() && !b[i];
}

// A field type that names no type fails the action as an unknown type does (message 2002),
// every other fault as an unknown token (2009).
bool Fail(LayoutError& error, const StructLayout& layout, LayoutFault fault, const std::string& key,
          const std::string& reason) {
  const bool typeFault = fault == LayoutFault::kUnknownFieldType || fault == LayoutFault::kBadArrayCount;
  error.kind = typeFault ? LayoutError::Kind::kType : LayoutError::Kind::kToken;
  error.fault = fault;
  error.section = layout.section;
  error.key = key;
  error.reason = reason;
  return false;
}

}  // namespace

std::string LayoutError::Text() const {
  std::string text = "[" + section + "]";
  if (!key.empty()) text += " " + key;
  return text + ": " + reason;
}

bool IsReservedLayoutName(const std::string& section) {
  if (section.size() > 3 && SameName(section.substr(0, 3), "DLL") &&
      std::all_of(section.begin() + 3, section.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  // The sections start-up writes.
  for (const char* name : {kSectionFileComponent, kSectionProductCode, kSectionDebugger, kSectionDebuggerSettings})
    if (SameName(section, name)) return true;
  return false;
}

bool ComputeLayout(StructLayout& layout, LayoutError& error) {
  std::size_t offset = 0;
  std::size_t largest = 1;
  for (LayoutField& field : layout.fields) {
    const std::size_t alignment = std::min<std::size_t>(FieldAlignment(field.type, layout.wordBytes), layout.pack);
    offset = (offset + alignment - 1) / alignment * alignment;
    field.offset = offset;
    field.size = FieldSize(field.type, layout.wordBytes);
    offset += field.size;
    largest = std::max(largest, alignment);
    // Each field is at most 128 KiB and there are at most 256: the sum cannot overflow.
  }
  layout.alignment = largest;
  layout.size = (offset + largest - 1) / largest * largest;
  if (layout.size > kMaxStructBytes)
    return Fail(error, layout, LayoutFault::kTooLarge, "",
                "the structure is " + std::to_string(layout.size) + " bytes at " +
                    std::to_string(layout.wordBytes * 8) + " bits, more than the " + std::to_string(kMaxStructBytes) +
                    " a structure may have");
  return true;
}

bool ReadLayout(const std::string& section, const LayoutEntries& entries, unsigned wordBytes, StructLayout& layout,
                LayoutError& error) {
  layout = StructLayout();
  layout.section = section;
  layout.wordBytes = wordBytes;

  const std::string pack = Trimmed(entries.Read(kKeyPack));
  if (!pack.empty()) {
    if (pack != "1" && pack != "2" && pack != "4" && pack != "8")
      return Fail(error, layout, LayoutFault::kBadPack, kKeyPack, "'" + pack + "' is not 1, 2, 4 or 8");
    layout.pack = static_cast<unsigned>(pack[0] - '0');
  }

  for (std::size_t n = 0;; ++n) {
    const std::string key = LayoutFieldKey(static_cast<unsigned>(n));
    const std::string entry = entries.Read(key);
    if (Trimmed(entry).empty()) break;
    if (n >= kMaxStructFields)
      return Fail(error, layout, LayoutFault::kTooManyFields, key,
                  "more than " + std::to_string(kMaxStructFields) + " fields");
    LayoutField field;
    field.key = key;
    field.entry = entry;
    // TYPE, then VALUE after the first comma: a text literal may hold commas of its own.
    const std::size_t comma = entry.find(',');
    const std::string typeWord = Trimmed(entry.substr(0, comma));
    if (comma != std::string::npos) {
      field.hasValue = true;
      field.value = Trimmed(entry.substr(comma + 1));
    }
    std::string reason;
    LayoutFault fault = LayoutFault::kUnknownFieldType;
    if (!ParseFieldType(typeWord, field.type, reason, fault)) return Fail(error, layout, fault, key, reason);
    if (field.type.kind == FieldKind::kSize32 && field.hasValue)
      return Fail(error, layout, LayoutFault::kSizeWithValue, key,
                  "size32 takes no value: it is filled with the structure's size");
    layout.fields.push_back(field);
  }
  if (layout.fields.empty())
    return Fail(error, layout, LayoutFault::kNoFields, LayoutFieldKey(0), "the layout has no fields");
  return ComputeLayout(layout, error);
}
