// Properties that a call reads (its arguments', and the property fields of the structures its
// STRUCT arguments pass in): that something in the package gives them a value, and that an
// action of the installation script can read them at all (it gets CustomActionData alone,
// which start-up's hand-over record carries: nothing may replace that record).
#include <set>

#include "CheckContext.h"
#include "LayoutView.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/FieldValue.h"
#include "call/PropertyReference.h"
#include "installer/DescriptionKeys.h"

namespace {

constexpr long kTypeBaseMask = 0x3F;
constexpr long kTypeSetProperty = 51;  // a custom action that sets the property its Source names
constexpr const char* kScriptData = "CustomActionData";

// The layout's property fields when the argument is a STRUCT; none for any other argument.
StructProperties StructFieldsOf(const Description& ini, const ArgumentFields& fields) {
  if (std::string(fields.typeName.c_str()) != TypeName(TYPE_STRUCT) || fields.hasUnits) return StructProperties();
  return PropertyFieldsOf(ini, fields.value.c_str());
}

}  // namespace

std::set<std::string> PropertiesSet(const CheckContext& c) {
  std::set<std::string> names;
  for (const auto& property : c.package->properties) names.insert(property.first);
  names.insert(c.package->directories.begin(), c.package->directories.end());
  for (const Package::CustomAction& action : c.package->customActions)
    if ((action.type & kTypeBaseMask) == kTypeSetProperty) names.insert(action.source);
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const CallSection call = ReadCallSection(c.ini, section);
    const ReturnFields result = ScanReturnEntry(c.ini.Value(section, kKeyReturn).c_str());
    if (IsPropertyReference(result.property.c_str())) names.insert(PropertyReferenceName(result.property.c_str()));
    const std::string lastError = c.ini.Value(section, kKeyLastError);
    if (IsPropertyReference(lastError.c_str())) names.insert(PropertyReferenceName(lastError.c_str()));
    for (const std::string& key : call.argumentKeys) {
      const ArgumentFields fields = ScanArgumentEntry(c.ini.Value(section, key).c_str());
      unsigned direction = 0;
      if (!DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionOut)) continue;
      if (IsPropertyReference(fields.value.c_str())) names.insert(PropertyReferenceName(fields.value.c_str()));
      for (const LayoutField& field : StructFieldsOf(c.ini, fields).fields) names.insert(FieldPropertyName(field));
    }
  }
  return names;
}

namespace {

// The first scheduled ZelkStartup: it writes each in-script action's record; -1 when none is.
long StartupSequence(const CheckContext& c) {
  long first = -1;
  for (const ZelkAction& action : c.actions)
    if (action.kind == ZelkAction::Kind::kStartup && action.scheduled &&
        (first < 0 || action.scheduled->sequence < first))
      first = action.scheduled->sequence;
  return first;
}

// The package gives the in-script action's own property a value: a Property row or a
// scheduled set-property action (one after start-up is reported as replacing the record).
bool PackageGivesScriptData(const CheckContext& c, const ZelkAction& action) {
  if (c.package->properties.count(action.action)) return true;
  for (const Package::CustomAction& row : c.package->customActions)
    if ((row.type & kTypeBaseMask) == kTypeSetProperty && row.source == action.action &&
        c.package->FindScheduled(row.action))
      return true;
  return false;
}

// A set-property action between start-up and the in-script action's own place replaces the
// record before the installer takes the property into the script: the action then fails.
void CheckRecordReplaced(CheckContext& c, const ZelkAction& action, long startup) {
  if (startup < 0) return;
  for (const Package::CustomAction& row : c.package->customActions) {
    if ((row.type & kTypeBaseMask) != kTypeSetProperty || row.source != action.action) continue;
    const Package::Scheduled* at = c.package->FindScheduled(row.action);
    if (!at || at->sequence <= startup || (action.scheduled && at->sequence >= action.scheduled->sequence)) continue;
    c.AtPackage(rules::kHandoverReplaced, action.target,
                "set-property action " + row.action + " (sequence " + std::to_string(at->sequence) +
                    ") sets property " + action.action + " after ZelkStartup (sequence " + std::to_string(startup) +
                    ") gave it the hand-over record: in-script action " + action.action +
                    " then fails (CustomActionData holds no hand-over record); sequence " + row.action +
                    " before ZelkStartup, whose record then carries its value as CustomActionData");
  }
}

// One read of property name by the call section's actions, reported at section's key (the
// argument's own line, or the field's in the layout section); where follows the property's
// name in the messages: empty for an argument, " (Field1 of the structure that DLL3 Arg1
// passes)" for a field.
struct PropertyRead {
  std::string section;
  std::string key;
  std::string name;
  std::string where;
};

void CheckRead(CheckContext& c, const std::set<std::string>& set, const std::vector<const ZelkAction*>& actions,
               const ZelkAction* inScript, const PropertyRead& read) {
  const std::string& name = read.name;
  if (inScript && name != kScriptData && name != "ProductCode" && name != "UserSID") {
    c.AtKey(rules::kScriptProperty, read.section, read.key,
            inScript->action + " runs from the installation script, which reads no property but " + kScriptData +
                " (and ProductCode, UserSID): [" + name + "]" + read.where +
                " is empty on Windows (Wine still gives its value); "
                "give property " +
                inScript->action + " the value [" + name +
                "] (a Property row, or a set-property action "
                "sequenced before ZelkStartup) and read [" +
                kScriptData + "]");
    return;
  }
  if (inScript && name == kScriptData) {
    bool given = true;
    for (const ZelkAction* action : actions)
      if (action->deferred && !PackageGivesScriptData(c, *action)) given = false;
    if (!given)
      c.AtKey(rules::kPropertyUnset, read.section, read.key,
              kScriptData + read.where + " is read, but the package gives property " + inScript->action +
                  " (named like the action) no value before ZelkStartup: the action reads it as empty");
    return;
  }
  if (set.count(name)) return;
  c.AtKey(rules::kPropertyUnset, read.section, read.key,
          "property " + name + read.where +
              " is read but the package never sets it (unless the command line or the installer does)");
}

}  // namespace

void CheckProperties(CheckContext& c) {
  if (!c.package) return;
  const std::set<std::string> set = PropertiesSet(c);
  const long startup = StartupSequence(c);
  for (const ZelkAction& action : c.actions)
    if (action.kind == ZelkAction::Kind::kCall && action.deferred) CheckRecordReplaced(c, action, startup);

  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const std::vector<const ZelkAction*> actions = c.ActionsOf(section);
    if (actions.empty()) continue;
    const ZelkAction* inScript = nullptr;
    for (const ZelkAction* action : actions)
      if (action->deferred) inScript = action;
    const CallSection call = ReadCallSection(c.ini, section);
    for (const std::string& key : call.argumentKeys) {
      const ArgumentFields fields = ScanArgumentEntry(c.ini.Value(section, key).c_str());
      unsigned direction = 0;
      if (!DirectionBits(fields.direction.c_str(), direction) || !(direction & kDirectionIn)) continue;
      if (IsPropertyReference(fields.value.c_str())) {
        const std::string name = PropertyReferenceName(fields.value.c_str());
        CheckRead(c, set, actions, inScript, {section, key, name, ""});
        continue;
      }
      // A structure that goes in is filled from its property fields, in the same session as
      // the arguments (an in-script action's record carries the layout, not the values).
      const StructProperties structure = StructFieldsOf(c.ini, fields);
      for (const LayoutField& field : structure.fields) {
        const std::string name = FieldPropertyName(field);
        CheckRead(c, set, actions, inScript,
                  {structure.layout, field.key, name,
                   " (" + field.key + " of the structure that " + section + " " + key + " passes)"});
      }
    }
  }
}
