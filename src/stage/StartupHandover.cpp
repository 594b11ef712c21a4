#include "stage/StartupHandover.h"

#include <vector>

#include "stage/ActionDigest.h"
#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "stage/HandoverRecord.h"
#include "ini/IniFile.h"
#include "base/InstallerApi.h"
#include "installer/MsiQuery.h"
#include "installer/SourceEntry.h"

namespace {

constexpr int kInScriptBit = 0x400;  // deferred, rollback and commit actions

ValueText Field(MSIHANDLE record, UINT field) {
  ValueText value;
  DWORD size = static_cast<DWORD>(value.Capacity());
  if (Installer().RecordGetString(record, field, value.data(), &size) != ERROR_SUCCESS) value.Clear();
  value.Terminate();
  return value;
}

// Any value at all, also one too long for the buffer, counts as set.
bool PropertyIsSet(MSIHANDLE session, const char* name) {
  char probe[2] = "";
  DWORD size = sizeof probe;
  UINT answer = Installer().GetProperty(session, name, probe, &size);
  return answer == ERROR_MORE_DATA || (answer == ERROR_SUCCESS && probe[0] != '\0');
}

// The digest of the module that the action will load, where start-up can vouch for one:
// a copy it made, or a BinaryDefered file that the author named and that is there now.
std::string ModuleDigest(const CIniFile& staged, const char* section, const AheadCopyDigests& copies) {
  ValueText source;
  staged.GetString(section, "Source", "", source.data(), static_cast<std::int32_t>(source.Capacity()));
  source.Terminate();
  SourceEntry entry = SplitSourceEntry(source.c_str());
  if (entry.kind != "BinaryDefered") return std::string();
  auto copy = copies.find(entry.value.c_str());
  if (copy != copies.end()) return HexOf(copy->second);
  OwnedFile file(FileSystem().OpenForReading(entry.value.c_str()));
  Sha256Digest digest{};
  if (!file.IsOpen() || !DigestOpenFile(file.Get(), digest)) {
    ActionLog::Write("%s: module %s is not there yet: only the section is protected", section, entry.value.c_str());
    return std::string();
  }
  return HexOf(digest);
}

}  // namespace

void HandOverToInScriptActions(MSIHANDLE session, const char* stagedPath, const AheadCopyDigests& copies) {
  OwnedMsiHandle database(Installer().GetActiveDatabase(session));
  CMsiQuery query;
  if (query.QueryView(database.Get(), kQueryCustomActionTargets) != ERROR_SUCCESS) return;
  // Read back through the reader that the actions use, whichever writer made the file.
  CIniFile staged;
  staged.Load(stagedPath);

  std::map<std::string, std::string> recordOfSection;
  OwnedMsiHandle row;
  while (Installer().ViewFetch(query.View(), row.Receive()) == ERROR_SUCCESS) {
    if (!(Installer().RecordGetInteger(row.Get(), 2) & kInScriptBit)) continue;
    ValueText target = Field(row.Get(), 3);
    char exists[2];
    if (target.Empty() || !staged.GetString(target.c_str(), nullptr, "", exists, sizeof exists)) continue;
    ValueText action = Field(row.Get(), 1);
    if (action.Empty()) continue;
    if (PropertyIsSet(session, action.c_str())) {
      ActionLog::Write("%s: in-script action %s is not protected: the package sets its property itself",
                       target.c_str(), action.c_str());
      continue;
    }

    auto known = recordOfSection.find(target.c_str());
    if (known == recordOfSection.end()) {
      Sha256Digest sectionDigest{};
      if (!DigestActionEntries(staged, target.c_str(), sectionDigest)) {
        ActionLog::Write("%s: in-script action %s is not protected: no digest can be taken", target.c_str(),
                         action.c_str());
        continue;
      }
      HandoverRecord record{stagedPath, HexOf(sectionDigest), ModuleDigest(staged, target.c_str(), copies)};
      known = recordOfSection.emplace(target.c_str(), FormatHandoverRecord(record)).first;
    }
    if (Installer().SetProperty(session, action.c_str(), known->second.c_str()) != ERROR_SUCCESS) {
      ActionLog::Write("%s: in-script action %s is not protected: its property cannot be set", target.c_str(),
                       action.c_str());
      continue;
    }
    ActionLog::Write("%s: in-script action %s gets the hand-over record %s", target.c_str(), action.c_str(),
                     known->second.c_str());
  }
}
