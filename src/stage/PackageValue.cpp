#include "stage/PackageValue.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/InstallerApi.h"
#include "installer/ExecuteSequence.h"
#include "installer/FormattedText.h"
#include "installer/MsiQuery.h"
#include "installer/RecordField.h"

namespace {

constexpr int kTypeBaseBits = 0x3F;
// Custom action types (source and target bits): a property set from formatted text, and a
// DLL from the Binary table or from an installed file.
constexpr int kSetPropertyType = 51;
constexpr int kBinaryDllType = 1;
constexpr int kFileDllType = 17;

struct ScheduledAction {
  std::string action;
  std::string target;
  SequenceRow row;
};

// The custom actions that the query finds with one of the types, in the order of their rows
// in InstallExecuteSequence; those that it does not schedule are left out.
std::vector<ScheduledAction> ScheduledOf(MSIHANDLE database, const char* query, const char* item,
                                         std::initializer_list<int> types, int targetField) {
  std::vector<ScheduledAction> found;
  CMsiQuery actions;
  if (actions.QueryView(database, query, item) != ERROR_SUCCESS) return found;
  OwnedMsiHandle row;
  while (Installer().ViewFetch(actions.View(), row.Receive()) == ERROR_SUCCESS) {
    const int type = Installer().RecordGetInteger(row.Get(), 2) & kTypeBaseBits;
    if (std::find(types.begin(), types.end(), type) == types.end()) continue;
    found.push_back({RecordFieldText(row.Get(), 1), RecordFieldText(row.Get(), targetField), SequenceRow()});
  }
  for (ScheduledAction& action : found) action.row = ExecuteSequenceRowOf(database, action.action.c_str());
  found.erase(std::remove_if(found.begin(), found.end(), [](const ScheduledAction& a) { return !a.row.found; }),
              found.end());
  std::stable_sort(found.begin(), found.end(),
                   [](const ScheduledAction& a, const ScheduledAction& b) { return a.row.sequence < b.row.sequence; });
  return found;
}

}  // namespace

PackageValues::PackageValues(MSIHANDLE session, MSIHANDLE database, unsigned startupsBefore)
    : session_(session), database_(database), startupsBefore_(startupsBefore) {}

long PackageValues::StartupSequence() {
  if (startupFound_) return startupSequence_;
  startupFound_ = true;
  // The export's name is the CustomAction row's target (column 4 of the whole row).
  unsigned before = startupsBefore_;
  for (const ScheduledAction& startup :
       ScheduledOf(database_, kQueryCustomActionsOfTarget, kStartupExport, {kBinaryDllType, kFileDllType}, 4)) {
    if (!ConditionHolds(session_, startup.row.condition)) continue;
    if (before > 0) {
      --before;
      continue;
    }
    startupSequence_ = startup.row.sequence;
    break;
  }
  return startupSequence_;
}

PackageValue PackageValues::Of(const char* property) {
  PackageValue given;
  CMsiQuery rowQuery;
  OwnedMsiHandle row;
  if (rowQuery.QueryRow(database_, row, kQueryPropertyValue, property) == ERROR_SUCCESS) {
    given.origin = DataOrigin::kPropertyRow;
    given.value = RecordFieldText(row.Get(), 1);
  }
  std::vector<ScheduledAction> setters =
      ScheduledOf(database_, kQueryCustomActionsOfSource, property, {kSetPropertyType}, 3);
  if (setters.empty()) return given;
  const long startup = StartupSequence();
  if (startup == kOutsideSequence) return given;
  // The last one to run before start-up decides; one whose condition fails did not run.
  for (auto setter = setters.rbegin(); setter != setters.rend(); ++setter) {
    if (setter->row.sequence >= startup || !ConditionHolds(session_, setter->row.condition)) continue;
    given.origin = DataOrigin::kSetPropertyAction;
    // A text the installer cannot format gives the empty value, as the action would have.
    FormatText(session_, setter->target, given.value);
    given.action = setter->action;
    break;
  }
  return given;
}
