// The section's own verdict, FailWhen and FailMessage: keys of immediate actions, a
// condition that the installer can evaluate, over properties that something sets.
#include "CheckContext.h"
#include "ConditionSyntax.h"
#include "InstallerProperties.h"
#include "installer/DescriptionKeys.h"

namespace {

// An action of the installation script reads no properties: the module refuses either key
// there before the call.
void CheckImmediateOnly(CheckContext& c, const std::string& section, const char* key) {
  for (const ZelkAction* action : c.ActionsOf(section)) {
    if (!action->deferred) continue;
    c.AtKey(rules::kFailWhenScript, section, key,
            action->action + " runs from the installation script, which reads no properties: " + key +
                " fails it before its call (message 2009); check in an immediate action before it");
    // One finding is enough for a section, so the first deferred action found ends the search;
    // further ones would repeat it at the same key.
    return;
  }
}

void CheckCondition(CheckContext& c, const std::string& section, const std::set<std::string>* set) {
  const std::string condition = c.ini.Value(section, kKeyFailWhen);
  const ConditionSyntax syntax = ReadCondition(condition);
  if (!syntax.parses) {
    c.AtKey(rules::kFailWhenSyntax, section, kKeyFailWhen,
            Quoted(condition) + " is no condition the installer can evaluate: " + syntax.reason +
                "; the action fails after its call (message 2009)");
    return;
  }
  // A null set means that no package was given. Without its tables nothing tells which properties
  // get a value, so the check stops at the syntax.
  if (!set) return;
  for (const std::string& name : syntax.properties) {
    // Both lookups compare exactly: with FOUND in the set, a condition on Found is still reported
    // unless the installer sets Found itself.
    if (set->count(name) || IsInstallerProperty(name)) continue;
    c.AtKey(rules::kFailWhenUnset, section, kKeyFailWhen,
            "the condition names property " + name +
                ", which nothing in the package sets and the installer does not: it reads as empty, which compares "
                "equal to no number, and the check may never fail the action (letter case counts)");
  }
}

}  // namespace

void CheckFailKeys(CheckContext& c) {
  std::set<std::string> set;
  // The set covers the whole package, so it is built once before the loop and shared by the
  // sections.
  if (c.package) set = PropertiesSet(c);
  for (const std::string& section : c.ini.Sections()) {
    if (!IsCallSectionName(section)) continue;
    const bool hasCondition = !c.ini.Value(section, kKeyFailWhen).empty();
    const bool hasMessage = !c.ini.Value(section, kKeyFailMessage).empty();
    // When both keys are present the finding stands at FailWhen; a section with FailMessage alone
    // is reported at that key.
    if (c.package && (hasCondition || hasMessage))
      CheckImmediateOnly(c, section, hasCondition ? kKeyFailWhen : kKeyFailMessage);
    if (hasCondition) CheckCondition(c, section, c.package ? &set : nullptr);
  }
}
