/*
 * Turns scheduled actions into two lists in sequence order: the numbers of the immediate
 * start-ups, and the setters of properties. The constructor fills both, from the description's
 * actions and then from the package's custom actions, and sorts them once; the lookups rely on
 * that order. The free functions use neither list: one finds property names in a formatted text,
 * the other words a setter for a message.
 */
#include "HandoverTimeline.h"

#include <algorithm>
#include <set>

#include "SectionWrites.h"

namespace {

constexpr long kTypeBaseMask = 0x3F;
constexpr long kTypeSetProperty = 51;  // a custom action that sets the property its Source names

bool StartsPropertyName(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool InPropertyName(char c) { return StartsPropertyName(c) || (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

HandoverTimeline::HandoverTimeline(const CheckContext& c) {
  for (const ZelkAction& action : c.actions) {
    if (!action.scheduled) continue;
    if (action.kind == ZelkAction::Kind::kStartup && !action.deferred) startups_.push_back(action.scheduled->sequence);
    // An action of the installation script writes nothing back.
    if (action.kind != ZelkAction::Kind::kCall || action.deferred || !c.ini.HasSection(action.target)) continue;
    for (const std::string& name : PropertiesWrittenBy(c.ini, action.target))
      setters_.push_back({name, action.action, action.scheduled->sequence, false, "", action.target});
  }
  if (c.package) {
    for (const Package::CustomAction& row : c.package->customActions) {
      const Package::Scheduled* at = c.package->FindScheduled(row.action);
      // The mask drops the option bits above the base type: 307 is 256 + 51, and 307 & 0x3F gives
      // 51, so it counts as a set-property action. A row without a place in the sequence is passed
      // over.
      if ((row.type & kTypeBaseMask) == kTypeSetProperty && at)
        setters_.push_back({row.source, row.action, at->sequence, true, row.target, ""});
    }
  }
  std::sort(startups_.begin(), startups_.end());
  // Stable, so setters with equal numbers stay in the order added: Zelk actions before
  // set-property rows.
  std::stable_sort(setters_.begin(), setters_.end(),
                   [](const Setter& a, const Setter& b) { return a.sequence < b.sequence; });
}

// With start-ups at 100 and 500, at = 500 gives 100, for the comparison is strict; at = 100 gives
// -1.
long HandoverTimeline::LastStartupBefore(long at) const {
  long last = -1;
  for (long startup : startups_)
    if (startup < at) last = startup;
  return last;
}

// The pointers lead into setters_, so they must not outlive this timeline.
std::vector<const HandoverTimeline::Setter*> HandoverTimeline::SettersOf(const std::string& name) const {
  std::vector<const Setter*> found;
  for (const Setter& setter : setters_)
    if (setter.property == name) found.push_back(&setter);
  return found;
}

std::vector<std::string> PropertiesReferencedBy(const std::string& formatted) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // The search goes on right behind the bracket, so in [[NAME]] the first one fails and the second
  // yields NAME.
  for (std::size_t open = formatted.find('['); open != std::string::npos; open = formatted.find('[', open + 1)) {
    std::size_t end = open + 1;
    if (end >= formatted.size() || !StartsPropertyName(formatted[end])) continue;
    while (end < formatted.size() && InPropertyName(formatted[end])) ++end;
    if (end < formatted.size() && formatted[end] == ']') {
      const std::string name = formatted.substr(open + 1, end - open - 1);
      if (seen.insert(name).second) names.push_back(name);
    }
  }
  return names;
}

std::string SetterText(const HandoverTimeline::Setter& setter) {
  const bool exportApart = !setter.setProperty && setter.export_ != setter.action;
  return setter.action + " (" + (exportApart ? setter.export_ + ", " : "") + "sequence " +
         std::to_string(setter.sequence) + ")";
}
