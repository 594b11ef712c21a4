// Properties that a call reads (its arguments', and the property fields of the structures its
// STRUCT arguments pass in): that something in the package gives them a value, and that an
// action of the installation script can read them at all (it gets CustomActionData alone,
// which start-up's hand-over record carries: nothing may replace that record).
#include <climits>
#include <set>

#include "CheckContext.h"
#include "HandoverTimeline.h"
#include "LayoutView.h"
#include "SectionWrites.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/FieldValue.h"
#include "call/PropertyReference.h"
#include "installer/DescriptionKeys.h"

namespace {

constexpr long kTypeBaseMask = 0x3F;
constexpr long kTypeSetProperty = 51;  // a custom action that sets the property its Source names
constexpr const char* kScriptData = "CustomActionData";

}  // namespace

// Every property some part of the package gives a value: the Property table, the folders of
// the Directory table (costing sets them), set-property actions, and what Zelk actions write
// back (Return, out arguments and the property fields of out structures).
std::set<std::string> PropertiesSet(const CheckContext& c) {
  std::set<std::string> names;
  for (const auto& property : c.package->properties) names.insert(property.first);
  names.insert(c.package->directories.begin(), c.package->directories.end());
  for (const Package::CustomAction& action : c.package->customActions)
    if ((action.type & kTypeBaseMask) == kTypeSetProperty) names.insert(action.source);
  for (const std::string& section : c.ini.Sections())
    if (IsCallSectionName(section))
      for (const std::string& name : PropertiesWrittenBy(c.ini, section)) names.insert(name);
  return names;
}

namespace {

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

// Where an in-script action takes its record into the script: at its own row; an action
// that no row schedules takes the last start-up's.
long RecordTakenAt(const ZelkAction& action) { return action.scheduled ? action.scheduled->sequence : LONG_MAX; }

// The package gives the in-script action's own property a value: a Property row, or an
// action sequenced before the in-script action (a set-property action, a Zelk action writing
// it back). One after the start-up whose record the action takes is reported as replacing
// the record; one after the action itself gives it nothing.
bool PackageGivesScriptData(const CheckContext& c, const HandoverTimeline& timeline, const ZelkAction& action) {
  if (c.package->properties.count(action.action)) return true;
  for (const HandoverTimeline::Setter* setter : timeline.SettersOf(action.action))
    if (setter->sequence < RecordTakenAt(action)) return true;
  return false;
}

// An action that sets the in-script action's property between the start-up whose record it
// takes and its own place replaces the record before the installer takes the property into
// the script: the action then fails.
void CheckRecordReplaced(CheckContext& c, const HandoverTimeline& timeline, const ZelkAction& action) {
  const long at = RecordTakenAt(action);
  const long startup = timeline.LastStartupBefore(at);
  if (startup < 0) return;
  const std::string between =
      action.scheduled ? " and before " + action.action + " (sequence " + std::to_string(at) + ")" : std::string();
  for (const HandoverTimeline::Setter* setter : timeline.SettersOf(action.action)) {
    if (setter->sequence <= startup || setter->sequence >= at) continue;
    const std::string again = "ZelkStartup once more after " + setter->action + between +
                              " (a second CustomAction row that runs ZelkStartup), whose record then carries its "
                              "value as CustomActionData";
    c.AtPackage(rules::kHandoverReplaced, action.target,
                std::string(setter->setProperty ? "set-property action " : "Zelk action ") + SetterText(*setter) +
                    (setter->setProperty ? " sets property " : " writes property ") + action.action +
                    " after ZelkStartup (sequence " + std::to_string(startup) +
                    ") gave it the hand-over record: in-script action " + action.action +
                    " then fails (CustomActionData holds no hand-over record); " +
                    (setter->setProperty ? "sequence " + setter->action + " before ZelkStartup (sequence " +
                                               std::to_string(startup) + "), or " + again
                                         : "sequence " + again));
  }
}

// The value that the record carries comes from a set-property action whose text references
// properties: the start-up that makes the record formats it (or the action itself, when it
// runs after a start-up). An immediate action that sets one of those properties later, and
// before the in-script action takes its record, comes too late.
void CheckStaleScriptData(CheckContext& c, const HandoverTimeline& timeline, const ZelkAction& action,
                          const PropertyRead& read) {
  const long at = RecordTakenAt(action);
  const long startup = timeline.LastStartupBefore(at);
  if (startup < 0) return;
  const HandoverTimeline::Setter* given = nullptr;
  for (const HandoverTimeline::Setter* setter : timeline.SettersOf(action.action))
    if (setter->sequence < startup) given = setter;
  if (!given || !given->setProperty) return;
  // A set-property action after a start-up hands its value on as it formatted it; one before
  // the first start-up is formatted anew by each start-up.
  const bool formattedByStartup = given->sequence < timeline.FirstStartup();
  const long formatted = formattedByStartup ? startup : given->sequence;
  for (const std::string& name : PropertiesReferencedBy(given->text)) {
    for (const HandoverTimeline::Setter* late : timeline.SettersOf(name)) {
      if (late->sequence <= formatted || late->sequence >= at) continue;
      const std::string what = late->setProperty ? late->action : late->export_;
      c.AtKey(rules::kHandoverStale, read.section, read.key,
              kScriptData + read.where + " of " + action.action + " is the value of set-property action " +
                  given->action + ", [" + name + "] formatted " +
                  (formattedByStartup ? "by ZelkStartup (sequence " + std::to_string(startup) + ")"
                                      : "when it runs (sequence " + std::to_string(given->sequence) + ")") +
                  ", before " + SetterText(*late) + " sets property " + name + ": it gets the value from before " +
                  what + " ran; " +
                  (formattedByStartup ? "sequence ZelkStartup again after " + what
                                      : "sequence " + given->action + " after " + what +
                                            " and ZelkStartup again after " + given->action));
      break;
    }
  }
}

void CheckRead(CheckContext& c, const HandoverTimeline& timeline, const std::set<std::string>& set,
               const std::vector<const ZelkAction*>& actions, const ZelkAction* inScript, const PropertyRead& read) {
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
    for (const ZelkAction* action : actions) {
      if (!action->deferred) continue;
      CheckStaleScriptData(c, timeline, *action, read);
      if (PackageGivesScriptData(c, timeline, *action)) continue;
      const long startup = timeline.LastStartupBefore(RecordTakenAt(*action));
      c.AtKey(rules::kPropertyUnset, read.section, read.key,
              kScriptData + read.where + " is read, but the package gives property " + action->action +
                  " (named like the action) no value before ZelkStartup" +
                  (startup < 0 ? std::string() : " (sequence " + std::to_string(startup) + ")") +
                  ", whose record the action takes: the action reads it as empty");
    }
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
  const HandoverTimeline timeline(c);
  for (const ZelkAction& action : c.actions)
    if (action.kind == ZelkAction::Kind::kCall && action.deferred) CheckRecordReplaced(c, timeline, action);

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
        CheckRead(c, timeline, set, actions, inScript, {section, key, name, ""});
        continue;
      }
      // A structure that goes in is filled from its property fields, in the same session as
      // the arguments (an in-script action's record carries the layout, not the values).
      const StructProperties structure = PropertyFieldsOfArgument(c.ini, fields);
      for (const LayoutField& field : structure.fields) {
        const std::string name = FieldPropertyName(field);
        CheckRead(c, timeline, set, actions, inScript,
                  {structure.layout, field.key, name,
                   " (" + field.key + " of the structure that " + section + " " + key + " passes)"});
      }
    }
  }
}
