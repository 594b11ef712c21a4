#include "installer/LeftBehindCopies.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "front/ActionLog.h"
#include "front/FileSystemApi.h"
#include "front/FixedText.h"
#include "front/StagedFile.h"
#include "ini/IniFile.h"
#include "installer/CopyFileName.h"

namespace {

constexpr std::int32_t kNameListSize = 64 * 1024;

// The list keeps bare file names, so that whatever stands in it can only ever name a file
// inside the temporary folder: no more than clean-up's walk of the staged file reaches.
bool IsPlainFileName(const char* name) {
  ValueText checked;
  return CopyFileNameOf(name, checked) && checked == name;
}

bool ListPath(ValueText& path) { return MakeTempPath(kLeftBehindListName, path); }

}  // namespace

bool RememberLeftBehindCopy(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  ValueText inTempFolder;
  ValueText list;
  if (!IsPlainFileName(name) || !MakeTempPath(name, inTempFolder) || _stricmp(inTempFolder.c_str(), path) != 0 ||
      !ListPath(list))
    return false;
  return FileSystem().WriteProfileEntry(kSectionLeftBehind, name, path, list.c_str()) != FALSE;
}

void DeleteLeftBehindCopies() {
  ValueText list;
  if (!ListPath(list)) return;
  CIniFile ini;
  if (!ini.Load(list.c_str())) return;
  std::vector<char> names(kNameListSize);
  if (!ini.GetString(kSectionLeftBehind, nullptr, "", names.data(), kNameListSize)) {
    FileSystem().RemoveFile(list.c_str());
    return;
  }

  bool anyLeft = false;
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
    ValueText path;
    if (IsPlainFileName(name) && MakeTempPath(name, path)) {
      bool gone = FileSystem().RemoveFile(path.c_str()) != FALSE;
      DWORD error = gone ? 0 : FileSystem().LastError();
      if (!gone && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        ActionLog::Write("temporary copy %s is still in use: it stays listed in %s", path.c_str(), list.c_str());
        anyLeft = true;
        continue;
      }
      if (gone) ActionLog::Write("deleted temporary copy %s, left behind earlier", path.c_str());
    }
    FileSystem().WriteProfileEntry(kSectionLeftBehind, name, nullptr, list.c_str());
  }
  if (!anyLeft) FileSystem().RemoveFile(list.c_str());
}
