#include "Actions.h"

namespace {

// The low six bits hold the basic type and higher bits are options: 0x401 is still type 1, and
// deferred.
constexpr long kTypeBaseMask = 0x3F;
constexpr long kTypeDllFromBinary = 1;
constexpr long kTypeInScript = 0x400;

}  // namespace

bool IsCallExportName(const std::string& name) {
  // Leaves one to four digits, so std::stol below can neither overflow nor meet an empty text;
  // "DLL1001" fails only at the range test.
  if (name.size() < 4 || name.size() > 7 || name.compare(0, 3, "DLL") != 0) return false;
  const std::string digits = name.substr(3);
  if (digits.size() > 1 && digits[0] == '0') return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return std::stol(digits) <= 1000;
}

std::vector<ZelkAction> FindZelkActions(const Package& package) {
  std::vector<ZelkAction> actions;
  for (const Package::CustomAction& row : package.customActions) {
    if ((row.type & kTypeBaseMask) != kTypeDllFromBinary) continue;
    ZelkAction action;
    if (row.target == "ZelkStartup")
      action.kind = ZelkAction::Kind::kStartup;
    else if (row.target == "ZelkCleanup")
      action.kind = ZelkAction::Kind::kCleanup;
    else if (IsCallExportName(row.target))
      action.kind = ZelkAction::Kind::kCall;
    else
      continue;
    action.action = row.action;
    action.target = row.target;
    action.binary = row.source;
    action.type = row.type;
    action.deferred = (row.type & kTypeInScript) != 0;
    action.scheduled = package.FindScheduled(row.action);
    actions.push_back(action);
  }
  return actions;
}
