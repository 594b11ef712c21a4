#include "stage/DebuggerSettingsCopy.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "ini/IniFile.h"
#include "ini/SystemCodePage.h"
#include "installer/DescriptionKeys.h"
#include "installer/LeftBehindCopies.h"
#include "installer/PathComponents.h"
#include "installer/StagedFile.h"

namespace {

// The prefix that start-up gives the copy's unique name.
constexpr const char* kCopyPrefix = "vn";

// vn, one to four hex digits (the number the system chose), .tmp; letter case aside, as the
// system writes the suffix in either.
bool IsCopyName(const char* name) {
  if (_strnicmp(name, kCopyPrefix, 2) != 0) return false;
  const char* digits = name + 2;
  std::size_t count = 0;
  while (std::isxdigit(static_cast<unsigned char>(digits[count]))) ++count;
  return count >= 1 && count <= 4 && _stricmp(digits + count, ".tmp") == 0;
}

// The path must be the temporary folder and such a name, joined as start-up joins them:
// "..", a stream ("x:vn1.tmp") or another folder never passes.
bool IsCopyThatStartupMakes(const char* path) {
  const char* name = LastPathComponent(SystemCodePage(), path);
  ValueText rebuilt;
  return IsCopyName(name) && MakeTempPath(name, rebuilt) && _stricmp(rebuilt.c_str(), path) == 0;
}

}  // namespace

void DeleteDebuggerSettingsCopy(const char* stagedPath) {
  CIniFile staged;
  if (staged.Load(stagedPath)) DeleteDebuggerSettingsCopy(staged);
}

void DeleteDebuggerSettingsCopy(const CIniFile& staged) {
  const ValueText copy = staged.Entry(kSectionDebugger, kKeyDebuggerSettings);
  if (copy.Empty()) return;
  if (!IsCopyThatStartupMakes(copy.c_str())) {
    ActionLog::Write("kept %s, which is no debugger settings copy of start-up's", copy.c_str());
    return;
  }
  if (FileSystem().RemoveFile(copy.c_str())) {
    ActionLog::Write("deleted debugger settings copy %s", copy.c_str());
    return;
  }
  DWORD error = FileSystem().LastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  // Held open, by the debugger program that reads it, say.
  bool listed = RememberLeftBehindCopy(copy.c_str());
  ActionLog::Write("could not delete debugger settings copy %s%s", copy.c_str(),
                   listed ? ", left for the next start-up to delete" : "");
}
