#include "stage/StartupSteps.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/InstallerApi.h"
#include "base/TempFolder.h"
#include "base/ZelkException.h"
#include "ini/IniFile.h"
#include "ini/ProfileEntryBatch.h"
#include "ini/SystemCodePage.h"
#include "installer/BinaryTempFile.h"
#include "installer/DescriptionKeys.h"
#include "installer/LeftBehindCopies.h"
#include "installer/MsiQuery.h"
#include "installer/PathComponents.h"
#include "installer/SessionDatabase.h"
#include "installer/SourceEntry.h"
#include "installer/StagedFile.h"

namespace {

constexpr int kInScriptBit = 0x400;  // deferred, rollback and commit actions

void ReadField(MSIHANDLE record, ValueText& value) {
  DWORD size = static_cast<DWORD>(value.Capacity());
  Installer().RecordGetString(record, 1, value.data(), &size);
  value.Terminate();
}

// Clean-up removes only files inside the temporary folder, where start-up puts its copies:
// a BinaryDefered entry that the author wrote must not make it delete a file elsewhere.
bool IsInTemporaryFolder(const char* path) {
  ValueText folder;
  if (!ReadTempFolder(folder)) return false;
  return LiesDirectlyInFolder(SystemCodePage(), path, folder.c_str());
}

// Writes the rewritten Source entries, false when the file cannot take them: the copies they
// name are then removed, as no entry would lead clean-up to them.
bool WriteSourceEntries(ProfileEntryBatch& entries) {
  std::vector<ProfileEntry> unwritten;
  if (entries.Write(&unwritten)) return true;
  const std::string deferred = std::string(kSourceBinaryDeferred) + ",";
  for (const ProfileEntry& entry : unwritten) {
    if (entry.value.compare(0, deferred.size(), deferred) != 0) continue;
    const char* copy = entry.value.c_str() + deferred.size();
    bool removed = FileSystem().RemoveFile(copy);
    ActionLog::Write("%s: %s %s, which no entry names", entry.section.c_str(), removed ? "deleted" : "could not delete",
                     copy);
  }
  return false;
}

void WalkSections(MSIHANDLE session, const CIniFile& ini, const std::vector<const char*>& sections, WalkMode mode,
                  ProfileEntryBatch& entries, StartupFacts* facts) {
  for (const char* section : sections) {
    ValueText source;
    source = ini.Entry(section, kKeySource);
    if (source.Empty()) continue;
    SourceEntry entry = SplitSourceEntry(source.c_str());
    if (mode == WalkMode::Cleanup) {
      // Clean-up only removes: copying modules anew now would leave copies nobody deletes.
      if (entry.kind != kSourceBinaryDeferred) continue;
      if (!IsInTemporaryFolder(entry.value.c_str())) {
        ActionLog::Write("%s: kept %s, which is not in the temporary folder", section, entry.value.c_str());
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
    if (entry.kind == kSourceInstalled || entry.kind == kSourceLocal) continue;
    ValueText module;
    module = ini.Entry(section, kKeyModule);
    PrepareDeferredModule(session, section, entry.value.c_str(), module.c_str(), entries, facts);
  }
}

}  // namespace

void ReadDescription(MSIHANDLE session, StartupFacts& facts) {
  SessionDatabase database(session);
  std::string bytes;
  if (ReadBinaryRow(database.Get(), kDescriptionRow, bytes) != ERROR_SUCCESS)
    throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
  facts.description.LoadBytes(bytes);
}

void RecordInstalledComponents(MSIHANDLE session, StartupFacts& facts) {
  SessionDatabase database(session);
  const CIniFile& ini = facts.description;
  std::vector<const char*> sections;
  ini.GetSectionNames(sections);

  // Ordered by byte value, so that entries are written in ascending file-key order.
  std::map<std::string, std::string> componentOfFile;
  for (const char* section : sections) {
    ValueText source;
    source = ini.Entry(section, kKeySource);
    if (source.Empty()) continue;
    SourceEntry entry = SplitSourceEntry(source.c_str());
    if (entry.kind != kSourceInstalled) continue;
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

  ProfileEntryBatch entries(facts.stagedPath.c_str());
  for (const auto& entry : componentOfFile) {
    entries.Set(kSectionFileComponent, entry.first.c_str(), entry.second.c_str());
    ActionLog::Write("installed file %s belongs to component %s", entry.first.c_str(),
                     entry.second.empty() ? "(no id)" : entry.second.c_str());
  }

  entries.Set(kSectionProductCode, kKeyProductCode, facts.productCode.c_str());
  facts.componentOfFile = componentOfFile;
  // The staged file that start-up has just made cannot be changed: actions would find it
  // without what they need.
  if (!entries.Write()) throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
  ActionLog::Write("product code %s", facts.productCode.c_str());
}

void StageDebuggerSettings(MSIHANDLE session, StartupFacts& facts) {
  SessionDatabase database(session);
  // What an in-script action may use of the settings, from the package itself: the copy is the
  // user's to change.
  std::string settingsBytes;
  const UINT settingsRead = ReadBinaryRow(database.Get(), kDebuggerSettingsRow, settingsBytes);
  // Most packages have none: one plain line, not the extraction's failure, and no copy, so
  // that no action looks for the offer (the machine's debug request key among it).
  if (settingsRead == ERROR_NO_MORE_ITEMS) {
    ActionLog::Write("no debugger settings row %s in the package: the debugger offer is off", kDebuggerSettingsRow);
    return;
  }
  facts.debuggerRowFound = true;
  if (settingsRead == ERROR_SUCCESS) {
    CIniFile settings;
    settings.LoadBytes(settingsBytes);
    ValueText window;
    window = settings.Entry(kSectionDebuggerSettings, kKeyDebuggerWindow);
    window.Terminate();
    facts.debuggerWindow = window.c_str();
  }
  // The staged file's path first: a copy that no entry names would stay for good.
  if (facts.stagedPath.empty()) return;
  ValueText folder;
  if (!ReadTempFolder(folder)) return;
  FixedText<MAX_PATH + 1> copyPath;
  if (!FileSystem().CreateUniqueFile(folder.c_str(), "vn", copyPath.data())) return;
  copyPath.Terminate();

  try {
    if (ExtractBinaryToFile(database.Get(), copyPath.c_str(), kDebuggerSettingsRow) != ERROR_SUCCESS)
      ActionLog::Write("debugger settings row %s could not be copied: the debugger offer is off", kDebuggerSettingsRow);
  } catch (std::int32_t) {
    // The copy could not be written: debugging by settings file is not offered in this
    // installation, which goes on without the entry.
    FileSystem().RemoveFile(copyPath.c_str());
    ActionLog::Write("debugger settings cannot be copied to %s: debugging by settings file is off", copyPath.c_str());
    return;
  }
  ProfileEntryBatch entries(facts.stagedPath.c_str());
  entries.Set(kSectionDebugger, kKeyDebuggerSettings, copyPath.c_str());
  if (!entries.Write()) {
    // Neither clean-up nor the next start-up would find it.
    FileSystem().RemoveFile(copyPath.c_str());
    ActionLog::Write(
        "debugger settings copy %s cannot be named in the staged file: it is deleted, and debugging "
        "by settings file is off",
        copyPath.c_str());
    return;
  }
  facts.debuggerSettingsPath = copyPath.c_str();
  ActionLog::Write("debugger settings copy %s", copyPath.c_str());
}

void WalkSourceEntries(MSIHANDLE session, const char* stagedPath, WalkMode mode, StartupFacts* facts,
                       const CIniFile* walked) {
  // Preparation walks the package's own description; clean-up, what start-up left.
  CIniFile staged;
  if (!facts && !walked) staged.Load(stagedPath);
  const CIniFile& ini = facts ? facts->description : walked ? *walked : staged;
  std::vector<const char*> sections;
  ini.GetSectionNames(sections);
  // Rewritten Source entries go into the file together, also when a copy fails half-way.
  ProfileEntryBatch entries(stagedPath);

  try {
    WalkSections(session, ini, sections, mode, entries, facts);
  } catch (...) {
    // A copy failed: the entries of the copies made before it still go in (or those copies go).
    WriteSourceEntries(entries);
    throw;
  }
  if (!WriteSourceEntries(entries)) throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
}

void PrepareDeferredModule(MSIHANDLE session, const char* stagedPath, const char* section, const char* rowName,
                           const char* moduleName) {
  ProfileEntryBatch entries(stagedPath);
  try {
    PrepareDeferredModule(session, section, rowName, moduleName, entries);
  } catch (...) {
    WriteSourceEntries(entries);
    throw;
  }
  if (!WriteSourceEntries(entries)) throw CZelkException(FAIL_BINARY_EXTRACT, kDescriptionRow);
}

void PrepareDeferredModule(MSIHANDLE session, const char* section, const char* rowName, const char* moduleName,
                           ProfileEntryBatch& entries, StartupFacts* facts) {
  SessionDatabase database(session);
  CMsiQuery query;
  if (query.QueryView(database.Get(), kQueryCustomActionsOfTarget, section) != ERROR_SUCCESS) return;

  OwnedMsiHandle record;
  while (Installer().ViewFetch(query.View(), record.Receive()) == ERROR_SUCCESS) {
    if (!(Installer().RecordGetInteger(record.Get(), 2) & kInScriptBit)) continue;
    Sha256Digest digest{};
    BinaryCopyOptions options;
    options.contentDigest = facts ? &digest : nullptr;
    CBinaryTempFile copy(session, rowName, moduleName, false, options);
    ValueText entry;
    int length = std::snprintf(entry.data(), entry.Capacity(), "%s,%s", kSourceBinaryDeferred, copy.Path());
    // Readers take at most 259 characters of a value: a cut path would name another file.
    // Either way the copy would be found by no one, clean-up included.
    bool fits = length >= 0 && static_cast<std::size_t>(length) < entry.Capacity();
    if (!fits || !entries.Set(section, kKeySource, entry.c_str())) {
      FileSystem().RemoveFile(copy.Path());
      ActionLog::Write("%s: the entry %s=%s,%s cannot be written %s", section, kKeySource, kSourceBinaryDeferred,
                       copy.Path(), fits ? "as it stands" : "in 259 characters");
      throw CZelkException(FAIL_BINARY_EXTRACT, rowName);
    }
    // The digest of the bytes as they were written: nobody can have changed them yet.
    if (facts) facts->copies[section] = AheadCopy{copy.Path(), digest};
    ActionLog::Write("%s runs from the installation script: module copied ahead to %s", section, copy.Path());
  }
}
