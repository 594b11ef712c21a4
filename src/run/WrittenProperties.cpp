#include "run/WrittenProperties.h"

#include <cstdio>
#include <string>

#include "base/FixedText.h"
#include "call/ArgWord.h"
#include "call/CallWords.h"
#include "call/DescriptionLayouts.h"
#include "call/EntryGrammar.h"
#include "call/FieldValue.h"
#include "call/PropertyReference.h"
#include "ini/IniFile.h"
#include "installer/DescriptionKeys.h"

namespace {

void AddReferenced(std::vector<WrittenProperty>& names, const char* reference, bool wide) {
  if (!IsPropertyReference(reference)) return;
  std::string name = PropertyReferenceName(reference);
  for (const WrittenProperty& known : names)
    if (known.name == name) return;
  names.push_back({name, wide});
}

// The property fields of the layout that an out or inout STRUCT names, which the action
// writes back after the call; none when the action fails before it (no such layout, one it
// cannot lay out, a field that names no property).
void AddLayoutFields(std::vector<WrittenProperty>& names, const CIniFile& description, const std::string& layout) {
  const DescriptionLayouts layouts(description);
  if (layout.empty() || IsReservedLayoutName(layout) || !layouts.Has(layout)) return;
  StructLayout structure;
  LayoutError error;
  if (!ReadLayout(layout, DescriptionLayouts::Section(layouts, layout), sizeof(ArgWord), structure, error)) return;
  for (const LayoutField& field : structure.fields) {
    const std::string name = PropertyReferenceName(field.value.c_str());
    if (IsPropertyField(field) && name.find_first_not_of(" \t") == std::string::npos) return;
  }
  for (const LayoutField& field : structure.fields)
    if (IsPropertyField(field) && field.type.kind != FieldKind::kSize32)
      AddReferenced(names, field.value.c_str(), IsWideField(field.type.kind));
}

}  // namespace

std::vector<WrittenProperty> WrittenProperties(const CIniFile& description, const char* section) {
  std::vector<WrittenProperty> names;
  ValueText returnEntry = description.Entry(section, kKeyReturn);
  if (!returnEntry.Empty() && returnEntry != kReturnVoid) {
    ReturnFields fields = ScanReturnEntry(returnEntry.c_str());
    const ArgumentType* type = FindArgumentType(fields.type.c_str());
    // A null_pointer result goes nowhere.
    if (!type || type->code != TYPE_NULL_POINTER) AddReferenced(names, fields.property.c_str(), type && type->wide);
  }
  for (int n = 0;; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "%s%d", kKeyArgumentPrefix, n);
    ValueText entry = description.Entry(section, key);
    if (entry.Empty()) break;
    ArgumentFields fields = ScanArgumentEntry(entry.c_str());
    ByteUnit unit = ByteUnit::kBytes;
    const ArgumentType* type = FindArgumentTypeWord(fields.typeName.c_str(), unit);
    unsigned direction = 0;
    if (!type || !DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionOut)) continue;
    switch (OutTargetOf(*type)) {
      case OutTarget::kValueProperty:
        AddReferenced(names, fields.value.c_str(), type->wide);
        break;
      case OutTarget::kLayoutFields:
        // A fourth field makes the type word name no type: the action fails before the call.
        if (!fields.hasUnits) AddLayoutFields(names, description, fields.value.c_str());
        break;
      case OutTarget::kNothing:
        break;
    }
  }
  AddReferenced(names, description.Entry(section, kKeyLastError).c_str(), false);
  return names;
}
