#include "stage/StartupSteps.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "ini/ProfileEntryBatch.h"
#include "installer/StagedFile.h"
#include "base/ZelkException.h"
#include "ini/IniFile.h"
#include "ini/SystemCodePage.h"
#include "installer/BinaryTempFile.h"
#include "base/InstallerApi.h"
#include "installer/LeftBehindCopies.h"
#include "installer/MsiQuery.h"
#include "installer/PathComponents.h"
#include "installer/SourceEntry.h"

namespace {

constexpr int kInScriptBit = 0x400;  // deferred, rollback and commit actions
constexpr DWORD kProductCodeSize = 255;

void ReadEntry(const CIniFile& ini, const char* section, const char* key, ValueText& value) {
  ini.GetString(section, key, "", value.data(), static_cast<std::int32_t>(value.Capacity()));
}

void ReadField(MSIHANDLE record, ValueText& value) {
  DWORD size = static_cast<DWORD>(value.Capacity());
  Installer().RecordGetString(record, 1, value.data(), &size);
  value.Terminate();
}

bool StagedPath(MSIHANDLE session, ValueText& path) {
  ValueText name;
  GetStagedFileName(session, name);
  return MakeTempPath(name.c_str(), path);
}

// Clean-up removes only files inside the temporary folder, where start-up puts its copies:
// a BinaryDefered entry that the author wrote must not make it delete a file elsewhere.
bool IsInTemporaryFolder(const char* path) {
  ValueText folder;
  DWORD length = FileSystem().GetTempFolder(static_cast<DWORD>(folder.Capacity()), folder.data());
  if (length == 0 || length >= folder.Capacity()) return false;
  folder.Terminate();
  return LiesDirectlyInFolder(SystemCodePage(), path, folder.c_str());
}

// Writes the rewritten Source entries, false when the file cannot take them: the copies they
// name are then removed, as no entry would lead clean-up to them.
bool WriteSourceEntries(ProfileEntryBatch& entries) {
  std::vector<ProfileEntry> unwritten;
  if (entries.Write(&unwritten)) return true;
  static const char kDeferred[] = "BinaryDefered,";
  for (const ProfileEntry& entry : unwritten) {
    if (entry.value.compare(0, sizeof kDeferred - 1, kDeferred) != 0) continue;
    const char* copy = entry.value.c_str() + sizeof kDeferred - 1;
    bool removed = FileSystem().RemoveFile(copy);
    ActionLog::Write("%s: %s %s, which no entry names", entry.section.c_str(), removed ? "deleted" : "could not delete",
                     copy);
  }
  return false;
}

void WalkSections(MSIHANDLE session, const CIniFile& ini, const std::vector<const char*>& sections, WalkMode mode,
                  ProfileEntryBatch& entries, AheadCopyDigests* copies) {
  for (const char* section : sections) {
    ValueText source;
    ReadEntry(ini, section, "Source", source);
    if (source.Empty()) continue;
    SourceEntry entry = SplitSourceEntry(source.c_str());
    if (mode == WalkMode::Cleanup) {
      // Clean-up only removes: copying modules anew now would leave copies nobody deletes.
      if (entry.kind != "BinaryDefered") continue;
      if (!IsInTemporaryFolder(entry.value.c_str())) {
        ActionLog::Write("%s: kept %s, which is not in the temporary folder", section,
                         entry.value.c_str());
        continue;
      }
      if (FileSystem().RemoveFile(entry.value.c_str())) {
        ActionLog::Write("%s: deleted %s", section, entry.value.c_str());
        continue;
      }
      // Still in use, as the module of an in-script call that failed is: the next start-up
      // deletes it.
      bool listed = RememberLeftBehindCopy(entry.value.c_str());
      ActionLog::Write("%s: could not delete %s%s", section, entry.value.c_str(),
                       listed ? ", left for the next start-up to delete" : "");
      continue;
    }
    if (entry.kind == "Installed" || entry.kind == "Local") continue;
    ValueText module;
    ReadEntry(ini, section, "Module", module);
    PrepareDeferredModule(session, section, entry.value.c_str(), module.c_str(), entries, copies);
  }
}

}  // namespace

void RecordInstalledComponents(MSIHANDLE session) {
  ValueText stagedPath;
  StagedPath(session, stagedPath);
  OwnedMsiHandle database(Installer().GetActiveDatabase(session));
  CIniFile ini;
  ini.Load(stagedPath.c_str());
  std::vector<const char*> sections;
  ini.GetSectionNames(sections);

  // Ordered by byte value, so that entries are written in ascending file-key order.
  std::map<std::string, std::string> componentOfFile;
  for (const char* section : sections) {
    ValueText source;
    ReadEntry(ini, section, "Source", source);
    if (source.Empty()) continue;
    SourceEntry entry = SplitSourceEntry(source.c_str());
    if (entry.kind != "Installed") continue;
    const char* fileKey = entry.value.c_str();
    if (componentOfFile.count(fileKey)) continue;

    CMsiQuery query;
    OwnedMsiHandle record;
    if (query.QueryRow(database.Get(), record, kQueryFileComponent, fileKey) != ERROR_SUCCESS)
      throw CZelkException(FAIL_INVALID_FILE_KEY, fileKey);
    ValueText componentKey;
    ReadField(record.Get(), componentKey);
    record.Reset();

    // Unchecked: a component without an id gets an empty entry.
    query.QueryRow(database.Get(), record, kQueryComponentId, componentKey.c_str());
    ValueText componentId;
    if (record.Get()) ReadField(record.Get(), componentId);
    componentOfFile[fileKey] = componentId.c_str();
  }

  ProfileEntryBatch entries(stagedPath.c_str());
  for (const auto& entry : componentOfFile) {
    entries.Set(kSectionFileComponent, entry.first.c_str(), entry.second.c_str());
    ActionLog::Write("installed file %s belongs to component %s", entry.first.c_str(),
                     entry.second.empty() ? "(no id)" : entry.second.c_str());
  }

  ValueText productCode;
  DWORD size = kProductCodeSize;
  Installer().GetProperty(session, "ProductCode", productCode.data(), &size);
  productCode.Terminate();
  entries.Set(kSectionProductCode, kKeyProductCode, productCode.c_str());
  // The staged file that start-up has just made cannot be changed: actions would find it
  // without what they need.
  if (!entries.Write()) throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
  ActionLog::Write("product code %s", productCode.c_str());
}

void WalkSourceEntries(MSIHANDLE session, const char* stagedPath, WalkMode mode, AheadCopyDigests* copies) {
  CIniFile ini;
  ini.Load(stagedPath);
  std::vector<const char*> sections;
  ini.GetSectionNames(sections);
  // Rewritten Source entries go into the file together, also when a copy fails half-way.
  ProfileEntryBatch entries(stagedPath);

  try {
    WalkSections(session, ini, sections, mode, entries, copies);
  } catch (...) {
    // A copy failed: the entries of the copies made before it still go in (or those copies go).
    WriteSourceEntries(entries);
    throw;
  }
  if (!WriteSourceEntries(entries)) throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
}

void PrepareDeferredModule(MSIHANDLE session, const char* stagedPath, const char* section,
                           const char* rowName, const char* moduleName) {
  ProfileEntryBatch entries(stagedPath);
  try {
    PrepareDeferredModule(session, section, rowName, moduleName, entries);
  } catch (...) {
    WriteSourceEntries(entries);
    throw;
  }
  if (!WriteSourceEntries(entries)) throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
}

void PrepareDeferredModule(MSIHANDLE session, const char* section, const char* rowName,
                           const char* moduleName, ProfileEntryBatch& entries, AheadCopyDigests* copies) {
  OwnedMsiHandle database(Installer().GetActiveDatabase(session));
  CMsiQuery query;
  if (query.QueryView(database.Get(), kQueryCustomActionsOfTarget, section) != ERROR_SUCCESS) return;

  OwnedMsiHandle record;
  while (Installer().ViewFetch(query.View(), record.Receive()) == ERROR_SUCCESS) {
    if (!(Installer().RecordGetInteger(record.Get(), 2) & kInScriptBit)) continue;
    // The digest of the bytes as they are written: nobody can have changed them yet.
    Sha256Digest digest{};
    BinaryCopyOptions options;
    options.contentDigest = copies ? &digest : nullptr;
    CBinaryTempFile copy(session, rowName, moduleName, false, options);
    if (copies) (*copies)[copy.Path()] = digest;
    ValueText entry;
    int length = std::snprintf(entry.data(), entry.Capacity(), "%s,%s", "BinaryDefered", copy.Path());
    // Readers take at most 259 characters of a value: a cut path would name another file.
    // Either way the copy would be found by no one, clean-up included.
    bool fits = length >= 0 && static_cast<std::size_t>(length) < entry.Capacity();
    if (!fits || !entries.Set(section, "Source", entry.c_str())) {
      FileSystem().RemoveFile(copy.Path());
      ActionLog::Write("%s: the entry Source=BinaryDefered,%s cannot be written %s", section, copy.Path(),
                       fits ? "as it stands" : "in 259 characters");
      throw CZelkException(FAIL_BINARY_EXTRACT, rowName);
    }
    ActionLog::Write("%s runs from the installation script: module copied ahead to %s", section,
                     copy.Path());
  }
}
