#include "stage/StartupHandover.h"

#include <cstring>
#include <vector>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/StructLayout.h"
#include "installer/DescriptionKeys.h"
#include "installer/MsiQuery.h"
#include "installer/SessionDatabase.h"
#include "installer/SourceEntry.h"
#include "stage/FileDigest.h"
#include "stage/HandoverRecord.h"
#include "stage/PackageValue.h"
#include "stage/SessionDescription.h"

namespace {

constexpr int kInScriptBit = 0x400;  // deferred, rollback and commit actions
constexpr std::size_t kFirstKeyListSize = 64 * 1024;
constexpr std::size_t kLargestKeyList = 64 * 1024 * 1024;

ValueText Field(MSIHANDLE record, UINT field) {
  ValueText value;
  DWORD size = static_cast<DWORD>(value.Capacity());
  if (Installer().RecordGetString(record, field, value.data(), &size) != ERROR_SUCCESS) value.Clear();
  value.Terminate();
  return value;
}

// The section's key names as the reader lists them; false when the list does not fit.
bool KeyNames(const CIniFile& ini, const char* section, std::vector<std::string>& names) {
  std::vector<char> list;
  for (std::size_t size = kFirstKeyListSize; size <= kLargestKeyList; size *= 2) {
    list.assign(size, '\x01');
    ini.GetString(section, nullptr, "", list.data(), static_cast<std::int32_t>(size));
    // A whole list ends in two zeros (or is one zero for no keys); a cut one does not.
    bool whole = list[0] == '\0';
    for (std::size_t i = 1; i < size && !whole; ++i) whole = list[i] == '\0' && list[i - 1] == '\0';
    if (!whole) continue;
    names.clear();
    for (const char* key = list.data(); *key; key += std::strlen(key) + 1) names.emplace_back(key);
    return true;
  }
  return false;
}

// The digest of the module that the action will load, where start-up can vouch for one: a
// copy it made (the digest of what it wrote), or a BinaryDefered file that the author named.
std::string ModuleDigest(const StartupFacts& facts, const char* section) {
  auto copy = facts.copies.find(section);
  if (copy != facts.copies.end()) return HexOf(copy->second.digest);
  SourceEntry entry = SplitSourceEntry(facts.description.Entry(section, kKeySource).c_str());
  if (entry.kind != kSourceBinaryDeferred) return std::string();
  OwnedFile file(FileSystem().OpenForReading(entry.value.c_str()));
  Sha256Digest digest{};
  if (!file.IsOpen() || !DigestOpenFile(file.Get(), digest)) {
    ActionLog::Write("%s: module %s is not there yet: its action of the script will not load it", section,
                     entry.value.c_str());
    return std::string();
  }
  return HexOf(digest);
}

// The section's entries as start-up left them: Source names the copy it made, if any.
std::string SectionText(const StartupFacts& facts, const char* section, std::string* source = nullptr) {
  std::vector<std::string> keys;
  KeyNames(facts.description, section, keys);
  auto copy = facts.copies.find(section);
  std::string text = std::string("[") + section + "]\r\n";
  for (const std::string& key : keys) {
    std::string value = facts.description.Entry(section, key.c_str()).c_str();
    if (_stricmp(key.c_str(), kKeySource) == 0) {
      if (copy != facts.copies.end()) value = std::string(kSourceBinaryDeferred) + "," + copy->second.path;
      if (source) *source = value;
    }
    text += key + "=" + value + "\r\n";
  }
  return text;
}

// The layout sections that the section's STRUCT arguments name, each once, in the order of
// the arguments: an action of the script reads its structures from the record too.
std::vector<std::string> LayoutsOf(const StartupFacts& facts, const char* section) {
  std::vector<std::string> layouts;
  for (unsigned n = 0; n < kMaxArgumentWords; ++n) {
    const std::string key = ArgumentKey(n);
    ValueText entry = facts.description.Entry(section, key.c_str());
    if (entry.Empty()) break;
    ArgumentFields fields = ScanArgumentEntry(entry.c_str());
    if (std::strcmp(fields.typeName.c_str(), TypeName(TYPE_STRUCT)) != 0) continue;
    std::string name = fields.value.c_str();
    char exists[2];
    if (name.empty() || IsReservedLayoutName(name) ||
        !facts.description.GetString(name.c_str(), nullptr, "", exists, sizeof exists))
      continue;
    bool seen = false;
    for (const std::string& layout : layouts) seen = seen || _stricmp(layout.c_str(), name.c_str()) == 0;
    if (!seen) layouts.push_back(name);
  }
  return layouts;
}

// The window setting of the package's own debugger settings row, as actions read it; nothing
// without one. The section, also with an empty window, tells the action that the package has
// the row: without it the action looks for no debugger offer at all.
std::string DebuggerWindowSection(const StartupFacts& facts) {
  if (!facts.debuggerRowFound) return std::string();
  return std::string("[") + kSectionDebuggerSettings + "]\r\n" + kKeyDebuggerWindow + "=" + facts.debuggerWindow +
         "\r\n";
}

bool IsStartupSection(const char* section) {
  for (const char* name : {kSectionFileComponent, kSectionProductCode, kSectionDebugger, kSectionDebuggerSettings})
    if (_stricmp(section, name) == 0) return true;
  return false;
}

// Which value the record carries, and what the log says of it and of a value it replaces.
void TakePackageData(const char* section, const char* action, const PackageValue& given, const std::string& current,
                     HandoverRecord& record) {
  record.hasPackageData = given.origin != DataOrigin::kNone;
  record.packageData = given.value;
  if (record.hasPackageData)
    ActionLog::Write("%s: the package's own value of property %s travels in the record, as CustomActionData (%s)",
                     section, action, DataOriginText(given.origin, given.action).c_str());
  // An empty property is no value: there is nothing to replace.
  if (current.empty() || (record.hasPackageData && current == given.value)) return;
  ActionLog::Write("%s: property %s has a value that the package does not give it (from the command line?): %s",
                   section, action,
                   record.hasPackageData ? "the package's own value replaces it" : "the hand-over record replaces it");
}

}  // namespace

void HandOverToImmediateActions(MSIHANDLE session, const StartupFacts& facts) {
  std::vector<const char*> sections;
  facts.description.GetSectionNames(sections);
  std::string text;
  // The sections start-up writes take the place of the author's of the same names.
  for (const char* section : sections)
    if (!IsStartupSection(section)) text += SectionText(facts, section);
  if (!facts.componentOfFile.empty()) {
    text += std::string("[") + kSectionFileComponent + "]\r\n";
    for (const auto& component : facts.componentOfFile) text += component.first + "=" + component.second + "\r\n";
  }
  text += std::string("[") + kSectionProductCode + "]\r\n" + kKeyProductCode + "=" + facts.productCode + "\r\n";
  if (!facts.debuggerSettingsPath.empty())
    text += std::string("[") + kSectionDebugger + "]\r\n" + kKeyDebuggerSettings + "=" + facts.debuggerSettingsPath +
            "\r\n";
  text += DebuggerWindowSection(facts);
  if (Installer().SetProperty(session, kSessionDescriptionProperty,
                              FormatSessionDescription(text, facts.inScriptTargets).c_str()) != ERROR_SUCCESS) {
    ActionLog::Write("the description cannot be kept in the session: immediate actions read the staged file");
    return;
  }
  ActionLog::Write("description kept in the session for its immediate actions (%u sections)",
                   static_cast<unsigned>(sections.size()));
}

std::string HandoverDescription(const StartupFacts& facts, const char* section) {
  std::string source;
  std::string text = SectionText(facts, section, &source);
  for (const std::string& layout : LayoutsOf(facts, section)) text += SectionText(facts, layout.c_str());
  text += std::string("[") + kSectionProductCode + "]\r\n" + kKeyProductCode + "=" + facts.productCode + "\r\n";
  SourceEntry entry = SplitSourceEntry(source.c_str());
  if (entry.kind == kSourceInstalled) {
    auto component = facts.componentOfFile.find(entry.value.c_str());
    if (component != facts.componentOfFile.end())
      text += std::string("[") + kSectionFileComponent + "]\r\n" + component->first + "=" + component->second + "\r\n";
  }
  return text + DebuggerWindowSection(facts);
}

std::string DataOriginText(DataOrigin origin, const std::string& action) {
  switch (origin) {
    case DataOrigin::kPropertyRow:
      return "its Property row";
    case DataOrigin::kSetPropertyAction:
      return "set-property action " + action + ", formatted now";
    case DataOrigin::kSetInInstallation:
      return "set by an action of this installation after the last start-up";
    case DataOrigin::kNone:
      break;
  }
  return "none";
}

void HandOverToInScriptActions(MSIHANDLE session, StartupFacts& facts, StartupState& state) {
  SessionDatabase database(session);
  PackageValues values(session, database.Get(), 0);
  CMsiQuery query;
  if (query.QueryView(database.Get(), kQueryCustomActionTargets) != ERROR_SUCCESS) {
    facts.inScriptTargets.every = true;
    return;
  }

  OwnedMsiHandle row;
  while (Installer().ViewFetch(query.View(), row.Receive()) == ERROR_SUCCESS) {
    if (!(Installer().RecordGetInteger(row.Get(), 2) & kInScriptBit)) continue;
    ValueText target = Field(row.Get(), 3);
    // Whatever the row's module: a section that an in-script row of any module targets asks
    // its run mode. A target with a line break names no section.
    if (!target.Empty() && !std::strpbrk(target.c_str(), "\r\n") && !facts.inScriptTargets.Includes(target.c_str()))
      facts.inScriptTargets.sections.emplace_back(target.c_str());
    char exists[2];
    if (target.Empty() || !facts.description.GetString(target.c_str(), nullptr, "", exists, sizeof exists)) continue;
    ValueText action = Field(row.Get(), 1);
    if (action.Empty()) continue;

    HandedOver handed;
    handed.action = action.c_str();
    handed.section = target.c_str();
    handed.record.description = HandoverDescription(facts, target.c_str());
    handed.record.moduleDigest = ModuleDigest(facts, target.c_str());
    const PackageValue given = values.Of(action.c_str());
    handed.origin = given.origin;
    handed.originAction = given.action;
    std::string current;
    ReadWholeProperty(session, action.c_str(), current);
    HandoverRecord record = handed.record;
    TakePackageData(target.c_str(), action.c_str(), given, current, record);
    if (Installer().SetProperty(session, action.c_str(), FormatHandoverRecord(record).c_str()) != ERROR_SUCCESS) {
      ActionLog::Write("%s: in-script action %s gets no hand-over record: its property cannot be set (it will fail)",
                       target.c_str(), action.c_str());
      continue;
    }
    ActionLog::Write("%s: in-script action %s gets the hand-over record (module digest %s)", target.c_str(),
                     action.c_str(), record.moduleDigest.empty() ? "none" : record.moduleDigest.c_str());
    state.records.push_back(handed);
  }
  state.startupsRun = 1;
}
