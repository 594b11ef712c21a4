#include "stage/HandoverCheck.h"

#include <string>

#include "stage/ActionDigest.h"
#include "base/ActionLog.h"
#include "base/ZelkException.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"

namespace {

// CustomActionData whole; an author's value may be of any length.
std::string ReadActionData(MSIHANDLE session) {
  std::string value;
  ReadWholeProperty(session, "CustomActionData", value);
  return value;
}

[[noreturn]] void RaiseMismatch(const std::string& item) {
  throw CZelkException(FAIL_HANDOVER_MISMATCH, item.c_str());
}

// A file opened for reading that others may read but neither write, delete nor rename.
std::unique_ptr<OwnedFile> Hold(const char* path) {
  auto hold = std::make_unique<OwnedFile>(FileSystem().OpenForReading(path));
  if (!hold->IsOpen()) return nullptr;
  return hold;
}

}  // namespace

HandoverCheck::HandoverCheck(MSIHANDLE session) {
  // Records are for in-script actions alone. Wine leaves the last in-script action's
  // CustomActionData in the session, where an immediate action after InstallFinalize would
  // read another action's record.
  if (!Installer().GetMode(session, MSIRUNMODE_SCHEDULED)) return;
  std::string data = ReadActionData(session);
  // The common case, an immediate action: no data, nothing more to do.
  if (data.empty()) return;
  switch (ParseHandoverRecord(data, record_)) {
    case HandoverParse::NotARecord:
      return;
    case HandoverParse::Malformed:
      ActionLog::Write("the hand-over record from start-up is malformed: nothing is loaded");
      RaiseMismatch("the hand-over record from start-up");
    case HandoverParse::Valid:
      present_ = true;
      ActionLog::Write("hand-over record from start-up: staged file %s", record_.stagedPath.c_str());
      return;
  }
}

void HandoverCheck::HoldStagedFile() {
  if (!present_) return;
  stagedHold_ = Hold(record_.stagedPath.c_str());
  if (!stagedHold_) {
    ActionLog::Write("the staged file %s that start-up checked cannot be opened (error %lu): nothing is loaded",
                     record_.stagedPath.c_str(), static_cast<unsigned long>(FileSystem().LastError()));
    RaiseMismatch(record_.stagedPath);
  }
}

void HandoverCheck::CheckSection(const CIniFile& staged, const char* section) {
  if (!present_) return;
  Sha256Digest digest{};
  std::string found = DigestActionEntries(staged, section, digest) ? HexOf(digest) : std::string("(none)");
  if (found == record_.sectionDigest) return;
  ActionLog::Write("the entries of [%s] in %s differ from those that start-up left (digest %s, start-up's %s): "
                   "nothing is loaded",
                   section, record_.stagedPath.c_str(), found.c_str(), record_.sectionDigest.c_str());
  RaiseMismatch(std::string("[") + section + "] in " + record_.stagedPath);
}

void HandoverCheck::CheckModule(const char* modulePath) {
  if (!present_ || record_.moduleDigest.empty()) return;
  moduleFolders_ = std::make_unique<FolderChainHold>(modulePath);
  moduleHold_ = Hold(modulePath);
  if (!moduleHold_) {
    ActionLog::Write("the module copy %s that start-up made cannot be opened (error %lu): nothing is loaded",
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
