#include "SectionWrites.h"

#include <set>

#include "CheckContext.h"
#include "LayoutView.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/FieldValue.h"
#include "call/PropertyReference.h"
#include "installer/DescriptionKeys.h"

namespace {

void AddReferenced(std::vector<std::string>& names, std::set<std::string>& seen, const std::string& reference) {
  if (!IsPropertyReference(reference.c_str())) return;
  const std::string name = PropertyReferenceName(reference.c_str());
  if (seen.insert(name).second) names.push_back(name);
}

}  // namespace

std::vector<std::string> PropertiesWrittenBy(const Description& ini, const std::string& section) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  const CallSection call = ReadCallSection(ini, section);
  AddReferenced(names, seen, ScanReturnEntry(ini.Value(section, kKeyReturn).c_str()).property.c_str());
  for (const std::string& key : call.argumentKeys) {
    const ArgumentFields fields = ScanArgumentEntry(ini.Value(section, key).c_str());
    unsigned direction = 0;
    if (!DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionOut)) continue;
    AddReferenced(names, seen, fields.value.c_str());
    for (const LayoutField& field : PropertyFieldsOfArgument(ini, fields).fields)
      if (seen.insert(FieldPropertyName(field)).second) names.push_back(FieldPropertyName(field));
  }
  AddReferenced(names, seen, ini.Value(section, kKeyLastError));
  return names;
}
