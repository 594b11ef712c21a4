#include "installer/LeftBehindCopies.h"

#include <windows.h>

#include <cctype>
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

// Only names of the form the copies are made under (the system's unique names with the
// "_vn" prefix: "_vn", one to four hex digits, ".tmp") are listed or deleted. The list lies
// in a folder that others can write, and clean-up may run as the system account in a
// temporary folder shared with users: whatever a planted list names, nothing but such a
// name directly inside the temporary folder is ever deleted.
bool IsCopyName(const char* name) {
  ValueText checked;
  if (!CopyFileNameOf(name, checked) || !(checked == name)) return false;
  if (std::strncmp(name, "_vn", 3) != 0) return false;
  std::size_t digits = 0;
  for (const char* c = name + 3; std::isxdigit(static_cast<unsigned char>(*c)); ++c) ++digits;
  return digits >= 1 && digits <= 4 && _stricmp(name + 3 + digits, ".tmp") == 0;
}

bool ListPath(ValueText& path) { return MakeTempPath(kLeftBehindListName, path); }

}  // namespace

bool RememberLeftBehindCopy(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  ValueText inTempFolder;
  ValueText list;
  if (!IsCopyName(name) || !MakeTempPath(name, inTempFolder) || _stricmp(inTempFolder.c_str(), path) != 0 ||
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
    if (IsCopyName(name) && MakeTempPath(name, path)) {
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
