#include "stage/HandoverCheck.h"

#include <string>

#include "base/ActionLog.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"
#include "base/ZelkException.h"
#include "stage/ActionDigest.h"

namespace {

constexpr const char* kRecordItem = "the hand-over record from start-up";

[[noreturn]] void RaiseMismatch(const std::string& item) {
  throw CZelkException(FAIL_HANDOVER_MISMATCH, item.c_str());
}

// A file opened for reading that others may read but neither write, delete nor rename.
std::unique_ptr<OwnedFile> Hold(const char* path) {
  auto hold = std::make_unique<OwnedFile>(FileSystem().OpenForReading(path));
  if (!hold->IsOpen()) return nullptr;
  return hold;
}

bool RunsFromTheScript(MSIHANDLE session) {
  return Installer().GetMode(session, MSIRUNMODE_SCHEDULED) || Installer().GetMode(session, MSIRUNMODE_ROLLBACK) ||
         Installer().GetMode(session, MSIRUNMODE_COMMIT);
}

}  // namespace

HandoverCheck::HandoverCheck(MSIHANDLE session) {
  // Wine leaves the last in-script action's CustomActionData in the session, where an
  // immediate action after InstallFinalize would find another action's record: immediate
  // actions never look.
  inScript_ = RunsFromTheScript(session);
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
        ActionLog::Write("no hand-over record from start-up in CustomActionData: an action of the installation "
                         "script runs only after ZelkStartup has run in the same installation; nothing is loaded");
      else
        ActionLog::Write("CustomActionData holds no hand-over record from start-up: a custom action set the "
                         "action's property after ZelkStartup gave it the record (sequence it before ZelkStartup, "
                         "whose record then carries its value as CustomActionData); nothing is loaded");
      RaiseMismatch(kRecordItem);
  }
  description_.LoadBytes(record_.description);
  ActionLog::Write("description from the hand-over record of start-up%s",
                   record_.hasPackageData ? ", with the package's own CustomActionData" : "");
}

void HandoverCheck::CheckModule(const char* modulePath) {
  if (!inScript_ || record_.moduleDigest.empty()) return;
  moduleFolders_ = std::make_unique<FolderChainHold>(modulePath);
  if (!moduleFolders_->Whole()) {
    ActionLog::Write("the module copy %s cannot be held where it is: nothing is loaded", modulePath);
    RaiseMismatch(modulePath);
  }
  moduleHold_ = Hold(modulePath);
  if (!moduleHold_) {
    ActionLog::Write("the module copy %s that start-up made cannot be held (error %lu): nothing is loaded",
                     modulePath, static_cast<unsigned long>(FileSystem().LastError()));
    RaiseMismatch(modulePath);
  }
  Sha256Digest digest{};
  std::string found = DigestOpenFile(moduleHold_->Get(), digest) ? HexOf(digest) : std::string("(none)");
  if (found == record_.moduleDigest) {
    ActionLog::Write("module copy %s is the one that start-up made", modulePath);
    return;
  }
  ActionLog::Write("the module copy %s differs from the one that start-up made (digest %s, start-up's %s): "
                   "nothing is loaded",
                   modulePath, found.c_str(), record_.moduleDigest.c_str());
  RaiseMismatch(modulePath);
}
