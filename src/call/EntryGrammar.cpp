#include "call/EntryGrammar.h"

#include <cstring>

#include "base/ScanFields.h"

namespace {

// A list field followed by its comma; false once the scan is over.
template <class Text>
bool ScanListField(FieldScanner& scanner, Text& field) {
  const char* start = nullptr;
  std::size_t length = 0;
  if (!scanner.ListField(start, length)) return false;
  // Stored before the comma is checked, so a field with no comma after it is still kept.
  field.Assign(start, length);
  return scanner.CommaAndSpace();
}

void ScanWordField(FieldScanner& scanner, ValueText& field) {
  const char* start = nullptr;
  std::size_t length = 0;
  scanner.WordField(start, length);
  field.Assign(start, length);
}

void ScanRestField(FieldScanner& scanner, ValueText& field) {
  const char* start = nullptr;
  std::size_t length = 0;
  scanner.RestField(start, length);
  field.Assign(start, length);
}

}  // namespace

ReturnFields ScanReturnEntry(const char* entry) {
  ReturnFields fields;
  FieldScanner scanner(entry);
  if (ScanListField(scanner, fields.property)) {
    ScanWordField(scanner, fields.type);
    ScanRestField(scanner, fields.rest);
  }
  return fields;
}

ArgumentFields ScanArgumentEntry(const char* entry) {
  ArgumentFields fields;
  FieldScanner scanner(entry);
  if (!ScanListField(scanner, fields.direction) || !ScanListField(scanner, fields.value)) return fields;
  ScanWordField(scanner, fields.type);
  const char* type = fields.type.c_str();
  const char* comma = std::strchr(type, ',');
  if (!comma) {
    fields.typeName = fields.type;
    ScanRestField(scanner, fields.rest);
    return fields;
  }
  fields.typeName.Assign(type, static_cast<std::size_t>(comma - type));
  fields.hasUnits = true;
  if (comma[1] != '\0')
    fields.units.Assign(comma + 1);
  else
    ScanWordField(scanner, fields.units);
  ScanRestField(scanner, fields.rest);
  return fields;
}
