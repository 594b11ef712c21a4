#include "call/EntryGrammar.h"

#include "base/ScanFields.h"

namespace {

// A list field followed by its comma; false once the scan is over.
template <class Text>
bool ScanListField(FieldScanner& scanner, Text& field) {
  const char* start = nullptr;
  std::size_t length = 0;
  if (!scanner.ListField(start, length)) return false;
  field.Assign(start, length);
  return scanner.CommaAndSpace();
}

void ScanWordField(FieldScanner& scanner, ValueText& field) {
  const char* start = nullptr;
  std::size_t length = 0;
  scanner.WordField(start, length);
  field.Assign(start, length);
}

}  // namespace

ReturnFields ScanReturnEntry(const char* entry) {
  ReturnFields fields;
  FieldScanner scanner(entry);
  if (ScanListField(scanner, fields.property)) ScanWordField(scanner, fields.type);
  return fields;
}

ArgumentFields ScanArgumentEntry(const char* entry) {
  ArgumentFields fields;
  FieldScanner scanner(entry);
  if (ScanListField(scanner, fields.direction) && ScanListField(scanner, fields.value))
    ScanWordField(scanner, fields.type);
  return fields;
}
