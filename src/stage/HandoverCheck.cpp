#include "stage/HandoverCheck.h"

#include <string>

#include "base/ActionLog.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"
#include "base/ZelkException.h"

namespace {

constexpr const char* kRecordItem = "the hand-over record from start-up";

[[noreturn]] void RaiseMismatch(const std::string& item) { throw CZelkException(FAIL_HANDOVER_MISMATCH, item.c_str()); }

}  // namespace

HandoverCheck::HandoverCheck(MSIHANDLE session, bool inScript) : inScript_(inScript) {
  // Wine leaves the last in-script action's CustomActionData in the session, where an
  // immediate action after InstallFinalize would find another action's record: immediate
  // actions never look.
  if (!inScript_) return;
  std::string data;
  ReadWholeProperty(session, "CustomActionData", data);
  switch (ParseHandoverRecord(data, record_)) {
    case HandoverParse::Valid:
      break;
    case HandoverParse::Malformed:
      ActionLog::Write("the hand-over record from start-up in CustomActionData is malformed: nothing is loaded");
      RaiseMismatch(kRecordItem);
    case HandoverParse::NotARecord:
      if (data.empty())
        ActionLog::Write(
            "no hand-over record from start-up in CustomActionData: an action of the installation "
            "script runs only after ZelkStartup has run in the same installation; nothing is loaded");
      else
        ActionLog::Write(
            "CustomActionData holds no hand-over record from start-up: a custom action set the "
            "action's property after ZelkStartup gave it the record (sequence it before ZelkStartup, "
            "or ZelkStartup once more after it and before this action: either start-up's record then "
            "carries its value as CustomActionData); nothing is loaded");
      RaiseMismatch(kRecordItem);
  }
  description_.LoadBytes(record_.description);
  ActionLog::Write("description from the hand-over record of start-up%s",
                   record_.hasPackageData ? ", with the package's own CustomActionData" : "");
}

void HandoverCheck::CheckModule(const char* modulePath, bool madeAhead) {
  if (!inScript_) return;
  if (record_.moduleDigest.empty()) {
    // Local and Installed modules are the author's own paths; a copy in the temporary folder
    // without a digest is anyone's.
    if (!madeAhead) return;
    ActionLog::Write("the hand-over record holds no digest of the module copy %s: nothing is loaded", modulePath);
    RaiseMismatch(modulePath);
  }
  moduleHold_.Check(modulePath, record_.moduleDigest, "start-up");
}
