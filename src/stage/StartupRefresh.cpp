#include "stage/StartupRefresh.h"

#include <optional>
#include <string>

#include "base/ActionLog.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"
#include "installer/SessionDatabase.h"
#include "stage/HandoverRecord.h"
#include "stage/PackageValue.h"
#include "stage/StartupHandover.h"

namespace {

// Whether the property still holds the record that start-up gave the action (with whatever
// data it carried): nothing has set it since.
bool HoldsItsRecord(const std::string& value, const HandoverRecord& given, HandoverRecord& held) {
  return ParseHandoverRecord(value, held) == HandoverParse::Valid && held.description == given.description &&
         held.moduleDigest == given.moduleDigest;
}

}  // namespace

void RefreshInScriptRecords(MSIHANDLE session, StartupState& state) {
  // Only a value of a set-property action is looked up in the package again.
  std::optional<SessionDatabase> database;
  for (const HandedOver& handed : state.records)
    if (handed.origin == DataOrigin::kSetPropertyAction && !database) database.emplace(session);
  PackageValues values(session, database ? database->Get() : 0, state.startupsRun);
  ActionLog::Write(
      "start-up has run in this session already: nothing is staged or copied again; the records of %u "
      "in-script actions are refreshed where what they carry has changed",
      static_cast<unsigned>(state.records.size()));
  for (HandedOver& handed : state.records) {
    const char* section = handed.section.c_str();
    const char* action = handed.action.c_str();
    std::string current;
    ReadWholeProperty(session, action, current);
    HandoverRecord record = handed.record;
    HandoverRecord held;
    if (!HoldsItsRecord(current, handed.record, held)) {
      // Nothing outside the installation reaches a property in the middle of its sequence:
      // whatever set it since the last start-up is of this installation.
      handed.origin = DataOrigin::kSetInInstallation;
      handed.originAction.clear();
      record.hasPackageData = true;
      record.packageData = current;
    } else {
      record.hasPackageData = held.hasPackageData;
      record.packageData = held.packageData;
      // The set-property action that gave the value formats it anew with the values of now.
      if (handed.origin == DataOrigin::kSetPropertyAction) {
        const PackageValue given = values.Of(action);
        if (given.origin == DataOrigin::kSetPropertyAction) {
          record.hasPackageData = true;
          record.packageData = given.value;
          handed.originAction = given.action;
        }
      }
    }
    const std::string text = FormatHandoverRecord(record);
    if (text == current) {
      ActionLog::Write("%s: the record of in-script action %s is unchanged", section, action);
      continue;
    }
    if (Installer().SetProperty(session, action, text.c_str()) != ERROR_SUCCESS) {
      ActionLog::Write(
          "%s: the record of in-script action %s cannot be refreshed: its property cannot be set (it "
          "will fail)",
          section, action);
      continue;
    }
    ActionLog::Write(
        "%s: refreshed the record of in-script action %s: it carries the value of property %s as "
        "CustomActionData (%s)",
        section, action, action, DataOriginText(handed.origin, handed.originAction).c_str());
  }
  ++state.startupsRun;
}
