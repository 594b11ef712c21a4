#include "stage/ActionDigest.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "installer/StagedFile.h"
#include "ini/IniFile.h"
#include "installer/SourceEntry.h"

namespace {

constexpr std::size_t kFirstKeyListSize = 64 * 1024;
constexpr std::size_t kLargestKeyList = 64 * 1024 * 1024;
constexpr DWORD kFileChunk = 64 * 1024;

// Names and values end in a zero byte each, so that no two different lists of entries
// give the same bytes.
void AddEntry(Sha256& hash, const char* section, const char* key, const char* value) {
  hash.Add(section, std::strlen(section) + 1);
  hash.Add(key, std::strlen(key) + 1);
  hash.Add(value, std::strlen(value) + 1);
}

void AddStagedEntry(Sha256& hash, const CIniFile& staged, const char* section, const char* key) {
  ValueText value;
  staged.GetString(section, key, "", value.data(), static_cast<std::int32_t>(value.Capacity()));
  value.Terminate();
  AddEntry(hash, section, key, value.c_str());
}

// The section's key names, each ending in a zero; false when the list does not fit.
bool KeyList(const CIniFile& staged, const char* section, std::vector<char>& list) {
  for (std::size_t size = kFirstKeyListSize; size <= kLargestKeyList; size *= 2) {
    list.assign(size, '\x01');
    staged.GetString(section, nullptr, "", list.data(), static_cast<std::int32_t>(size));
    // A whole list ends in two zeros (or is one zero for no keys); a cut one does not.
    if (list[0] == '\0') return true;
    for (std::size_t i = 1; i < size; ++i)
      if (list[i] == '\0' && list[i - 1] == '\0') return true;
  }
  return false;
}

}  // namespace

bool DigestActionEntries(const CIniFile& staged, const char* section, Sha256Digest& digest) {
  Sha256 hash;
  std::vector<char> keys;
  if (!KeyList(staged, section, keys)) return false;
  // The section's name as the action asks for it; the reader matches it without regard to case.
  for (const char* key = keys.data(); *key; key += std::strlen(key) + 1)
    AddStagedEntry(hash, staged, section, key);

  AddStagedEntry(hash, staged, kSectionProductCode, kKeyProductCode);
  AddStagedEntry(hash, staged, kSectionDebugger, kKeyDebuggerSettings);
  ValueText source;
  staged.GetString(section, "Source", "", source.data(), static_cast<std::int32_t>(source.Capacity()));
  source.Terminate();
  SourceEntry entry = SplitSourceEntry(source.c_str());
  if (entry.kind == "Installed") AddStagedEntry(hash, staged, kSectionFileComponent, entry.value.c_str());
  return hash.Finish(digest);
}

bool DigestOpenFile(HANDLE file, Sha256Digest& digest) {
  Sha256 hash;
  std::unique_ptr<char[]> buffer(new char[kFileChunk]);
  for (;;) {
    DWORD read = 0;
    if (!FileSystem().ReadBytes(file, buffer.get(), kFileChunk, &read)) return false;
    if (read == 0) break;
    hash.Add(buffer.get(), read);
  }
  return hash.Finish(digest);
}
