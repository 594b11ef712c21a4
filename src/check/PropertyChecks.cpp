// Properties that a call reads but that nothing in the package gives a value: an argument
// built from [NAME] then receives the empty text (or 0), unless the command line sets it.
#include <set>

#include "CheckContext.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/PropertyReference.h"

namespace {

constexpr long kTypeBaseMask = 0x3F;
constexpr long kTypeSetProperty = 51;  // a custom action that sets the property its Source names

std::string ReferencedName(const std::string& reference) { return reference.substr(1, reference.size() - 2); }

// Every property some part of the package gives a value: the Property table, the folders of
// the Directory table (costing sets them), set-property actions, and what Zelk actions write
// back (Return and out arguments).
std::set<std::string> PropertiesSet(const CheckContext& c) {
  std::set<std::string> names;
  for (const auto& property : c.package->properties) names.insert(property.first);
  names.insert(c.package->directories.begin(), c.package->directories.end());
  for (const Package::CustomAction& action : c.package->customActions)
    if ((action.type & kTypeBaseMask) == kTypeSetProperty) names.insert(action.source);
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    const ReturnFields result = ScanReturnEntry(c.ini.Value(section, "Return").c_str());
    if (IsPropertyReference(result.property.c_str())) names.insert(ReferencedName(result.property.c_str()));
    const std::string lastError = c.ini.Value(section, kKeyLastError);
    if (IsPropertyReference(lastError.c_str())) names.insert(ReferencedName(lastError.c_str()));
    for (const std::string& key : call.argumentKeys) {
      const ArgumentFields fields = ScanArgumentEntry(c.ini.Value(section, key).c_str());
      unsigned direction = 0;
      if (DirectionBits(fields.direction.c_str(), direction) && (direction & kDirectionOut) &&
          IsPropertyReference(fields.value.c_str()))
        names.insert(ReferencedName(fields.value.c_str()));
    }
  }
  return names;
}

}  // namespace

void CheckProperties(CheckContext& c) {
  if (!c.package) return;
  const std::set<std::string> set = PropertiesSet(c);
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section) || c.ActionsOf(section).empty()) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    for (const std::string& key : call.argumentKeys) {
      const ArgumentFields fields = ScanArgumentEntry(c.ini.Value(section, key).c_str());
      unsigned direction = 0;
      if (!DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionIn)) continue;
      if (!IsPropertyReference(fields.value.c_str())) continue;
      const std::string name = ReferencedName(fields.value.c_str());
      if (set.count(name)) continue;
      c.AtKey(Severity::kNote, "property-unset", section, key,
              "property " + name + " is read but the package never sets it (unless the command line or the installer does)");
    }
  }
}
