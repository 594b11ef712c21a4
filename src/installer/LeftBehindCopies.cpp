#include "installer/LeftBehindCopies.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/FileRewrite.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "ini/SystemCodePage.h"
#include "installer/CopyFileName.h"
#include "installer/PathComponents.h"
#include "installer/StagedFile.h"

namespace {

// More than any installation leaves; what a planted list has beyond it is not read.
constexpr DWORD kListSizeLimit = 64 * 1024;

// A line is "name|VVVVVVVV:IIIIIIIIIIIIIIII:SSSSSSSSSSSSSSSS": the copy's name, then its
// volume, file index and size in hex, fixed width.
constexpr char kIdentityMark = '|';
constexpr std::size_t kIdentityLength = 8 + 1 + 16 + 1 + 16;

struct ListedCopy {
  std::string name;
  FileIdentity identity;
};

// The list keeps bare file names, so that whatever stands in it can only ever name a file
// inside the temporary folder: no more than clean-up's walk of the staged file reaches.
bool IsPlainFileName(const std::string& name) {
  ValueText checked;
  return CopyFileNameOf(SystemCodePage(), name.c_str(), checked) && checked == name.c_str();
}

bool ListPath(ValueText& path) { return MakeTempPath(kLeftBehindListName, path); }

std::string LineOf(const ListedCopy& copy) {
  char identity[kIdentityLength + 1];
  const FileIdentity& id = copy.identity;
  std::snprintf(identity, sizeof identity, "%08lX:%08lX%08lX:%08lX%08lX", static_cast<unsigned long>(id.volume),
                static_cast<unsigned long>(id.indexHigh), static_cast<unsigned long>(id.indexLow),
                static_cast<unsigned long>(id.sizeHigh), static_cast<unsigned long>(id.sizeLow));
  return copy.name + kIdentityMark + identity + "\r\n";
}

// Eight hex digits at text; false for anything else.
bool ReadHexWord(const char* text, DWORD& word) {
  word = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    word = (word << 4) | static_cast<DWORD>(digit);
  }
  return true;
}

bool ParseLine(const std::string& line, ListedCopy& copy) {
  const std::size_t mark = line.rfind(kIdentityMark);
  if (mark == std::string::npos || mark == 0 || line.size() - mark - 1 != kIdentityLength) return false;
  const char* id = line.c_str() + mark + 1;
  FileIdentity& identity = copy.identity;
  if (id[8] != ':' || id[25] != ':' || !ReadHexWord(id, identity.volume) || !ReadHexWord(id + 9, identity.indexHigh) ||
      !ReadHexWord(id + 17, identity.indexLow) || !ReadHexWord(id + 26, identity.sizeHigh) ||
      !ReadHexWord(id + 34, identity.sizeLow))
    return false;
  copy.name = line.substr(0, mark);
  return IsPlainFileName(copy.name);
}

// The copies in the list; none when there is no list. A line that names no copy with its
// identity (a list planted by someone else, or one of an earlier version without
// identities) is dropped: nothing tells whether its file is one that Zelk made.
std::vector<ListedCopy> ReadList(const char* list) {
  std::vector<ListedCopy> copies;
  OwnedFile file(FileSystem().OpenForReading(list));
  if (!file.IsOpen()) return copies;
  DWORD size = FileSystem().FileSize(file.Get());
  if (size == INVALID_FILE_SIZE) return copies;
  std::string text(std::min(size, kListSizeLimit), '\0');
  DWORD read = 0;
  if (!text.empty() && !FileSystem().ReadBytes(file.Get(), &text[0], static_cast<DWORD>(text.size()), &read))
    return copies;
  text.resize(read);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      const std::string line = text.substr(start, end - start);
      ListedCopy copy;
      if (ParseLine(line, copy))
        copies.push_back(copy);
      else
        ActionLog::Write("dropped '%s' from %s: it names no temporary copy with its identity", line.c_str(), list);
    }
    start = end + 1;
  }
  return copies;
}

// Writes the list anew as a new file, or removes it when no copy is left: never through
// whatever stands under the list's name (a link to another file).
bool WriteList(const char* list, const std::vector<ListedCopy>& copies) {
  if (copies.empty()) {
    FileSystem().RemoveFile(list);
    return true;
  }
  std::string text;
  for (const ListedCopy& copy : copies) text += LineOf(copy);
  return RewriteFile(list, text);
}

enum class Outcome { kDeleted, kGone, kInUse, kNotTheCopy };

bool IsHeldBySomeone(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// The file is held without sharing from the comparison to its deletion, through the same
// handle: nobody can rename another file in between.
Outcome DeleteIfStillTheCopy(const char* path, const FileIdentity& listed) {
  OwnedFile file(FileSystem().OpenForDeleting(path));
  if (!file.IsOpen()) return IsHeldBySomeone(FileSystem().LastError()) ? Outcome::kInUse : Outcome::kGone;
  FileIdentity now;
  if (!FileSystem().IdentityOf(file.Get(), &now) || now != listed) return Outcome::kNotTheCopy;
  return FileSystem().DeleteOpenFile(file.Get()) ? Outcome::kDeleted : Outcome::kInUse;
}

}  // namespace

bool RememberLeftBehindCopy(const char* path, const FileIdentity& identity) {
  std::string name = LastPathComponent(SystemCodePage(), path);
  ValueText inTempFolder;
  ValueText list;
  if (!IsPlainFileName(name) || !MakeTempPath(name.c_str(), inTempFolder) ||
      _stricmp(inTempFolder.c_str(), path) != 0 || !ListPath(list))
    return false;
  std::vector<ListedCopy> copies = ReadList(list.c_str());
  auto listed = std::find_if(copies.begin(), copies.end(), [&name](const ListedCopy& copy) {
    return _stricmp(copy.name.c_str(), name.c_str()) == 0;
  });
  if (listed == copies.end())
    copies.push_back(ListedCopy{name, identity});
  else
    listed->identity = identity;
  return WriteList(list.c_str(), copies);
}

bool RememberLeftBehindCopy(const char* path) {
  FileIdentity identity;
  OwnedFile file(FileSystem().OpenForIdentity(path));
  if (!file.IsOpen() || !FileSystem().IdentityOf(file.Get(), &identity)) return false;
  return RememberLeftBehindCopy(path, identity);
}

bool ForgetLeftBehindCopy(const char* path) {
  const std::string name = LastPathComponent(SystemCodePage(), path);
  ValueText list;
  if (!ListPath(list)) return false;
  std::vector<ListedCopy> copies = ReadList(list.c_str());
  const auto kept = std::remove_if(copies.begin(), copies.end(), [&name](const ListedCopy& copy) {
    return _stricmp(copy.name.c_str(), name.c_str()) == 0;
  });
  if (kept == copies.end()) return true;
  copies.erase(kept, copies.end());
  return WriteList(list.c_str(), copies);
}

void DeleteLeftBehindCopies() {
  ValueText list;
  if (!ListPath(list)) return;
  std::vector<ListedCopy> copies = ReadList(list.c_str());
  std::vector<ListedCopy> stillInUse;
  for (const ListedCopy& copy : copies) {
    ValueText path;
    if (!MakeTempPath(copy.name.c_str(), path)) continue;
    switch (DeleteIfStillTheCopy(path.c_str(), copy.identity)) {
      case Outcome::kDeleted:
        ActionLog::Write("deleted temporary copy %s, left behind earlier", path.c_str());
        break;
      case Outcome::kGone:
        break;
      case Outcome::kInUse:
        ActionLog::Write("temporary copy %s is still in use: it stays listed in %s", path.c_str(), list.c_str());
        stillInUse.push_back(copy);
        break;
      case Outcome::kNotTheCopy:
        ActionLog::Write("%s is not the temporary copy that was listed: left alone and dropped from %s", path.c_str(),
                         list.c_str());
        break;
    }
  }
  WriteList(list.c_str(), stillInUse);
}
