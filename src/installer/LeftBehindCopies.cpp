#include "installer/LeftBehindCopies.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "installer/StagedFile.h"
#include "ini/SystemCodePage.h"
#include "installer/CopyFileName.h"
#include "installer/PathComponents.h"

namespace {

// More than any installation leaves; what a planted list has beyond it is not read.
constexpr DWORD kListSizeLimit = 64 * 1024;

// The list keeps bare file names, so that whatever stands in it can only ever name a file
// inside the temporary folder: no more than clean-up's walk of the staged file reaches.
bool IsPlainFileName(const std::string& name) {
  ValueText checked;
  return CopyFileNameOf(SystemCodePage(), name.c_str(), checked) && checked == name.c_str();
}

bool ListPath(ValueText& path) { return MakeTempPath(kLeftBehindListName, path); }

// The names in the list, one a line; none when there is no list.
std::vector<std::string> ReadNames(const char* list) {
  std::vector<std::string> names;
  OwnedFile file(FileSystem().OpenForReading(list));
  if (!file.IsOpen()) return names;
  DWORD size = FileSystem().FileSize(file.Get());
  if (size == INVALID_FILE_SIZE) return names;
  std::string text(std::min(size, kListSizeLimit), '\0');
  DWORD read = 0;
  if (!text.empty() && !FileSystem().ReadBytes(file.Get(), &text[0], static_cast<DWORD>(text.size()), &read))
    return names;
  text.resize(read);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Writes the list anew, or removes it when no name is left. Whatever stood under the list's
// name goes first, so that a file planted there (a link to another file) is not written
// through.
bool WriteNames(const char* list, const std::vector<std::string>& names) {
  FileSystem().RemoveFile(list);
  if (names.empty()) return true;
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  OwnedFile file(FileSystem().CreateForWriting(list));
  if (!file.IsOpen()) return false;
  DWORD written = 0;
  return FileSystem().WriteBytes(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written) &&
         written == text.size();
}

}  // namespace

bool RememberLeftBehindCopy(const char* path) {
  std::string name = LastPathComponent(SystemCodePage(), path);
  ValueText inTempFolder;
  ValueText list;
  if (!IsPlainFileName(name) || !MakeTempPath(name.c_str(), inTempFolder) ||
      _stricmp(inTempFolder.c_str(), path) != 0 || !ListPath(list))
    return false;
  std::vector<std::string> names = ReadNames(list.c_str());
  for (const std::string& listed : names)
    if (_stricmp(listed.c_str(), name.c_str()) == 0) return true;
  names.push_back(name);
  return WriteNames(list.c_str(), names);
}

void DeleteLeftBehindCopies() {
  ValueText list;
  if (!ListPath(list)) return;
  std::vector<std::string> names = ReadNames(list.c_str());
  if (names.empty()) {
    FileSystem().RemoveFile(list.c_str());
    return;
  }

  std::vector<std::string> stillInUse;
  for (const std::string& name : names) {
    ValueText path;
    if (!IsPlainFileName(name) || !MakeTempPath(name.c_str(), path)) continue;
    if (FileSystem().RemoveFile(path.c_str())) {
      ActionLog::Write("deleted temporary copy %s, left behind earlier", path.c_str());
      continue;
    }
    DWORD error = FileSystem().LastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
    ActionLog::Write("temporary copy %s is still in use: it stays listed in %s", path.c_str(), list.c_str());
    stillInUse.push_back(name);
  }
  WriteNames(list.c_str(), stillInUse);
}
