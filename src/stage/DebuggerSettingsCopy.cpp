#include "stage/DebuggerSettingsCopy.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"
#include "base/InstallerApi.h"
#include "ini/IniFile.h"
#include "ini/ProfileEntryBatch.h"
#include "ini/SystemCodePage.h"
#include "installer/BinaryTempFile.h"
#include "installer/LeftBehindCopies.h"
#include "installer/PathComponents.h"
#include "installer/StagedFile.h"

namespace {

constexpr const char* kCopyPrefix = "vn";

bool TempFolder(ValueText& folder) {
  DWORD length = FileSystem().GetTempFolder(static_cast<DWORD>(folder.Capacity()), folder.data());
  if (length == 0 || length >= folder.Capacity()) return false;
  folder.Terminate();
  return true;
}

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

void StageDebuggerSettings(MSIHANDLE session) {
  // The staged file's path first: a copy that no entry names would stay for good.
  ValueText stagedPath;
  ValueText stagedName;
  GetStagedFileName(session, stagedName);
  if (!MakeTempPath(stagedName.c_str(), stagedPath)) return;
  OwnedMsiHandle database(Installer().GetActiveDatabase(session));
  ValueText folder;
  if (!TempFolder(folder)) return;
  FixedText<MAX_PATH + 1> copyPath;
  if (!FileSystem().CreateUniqueFile(folder.c_str(), kCopyPrefix, copyPath.data())) return;
  copyPath.Terminate();

  try {
    // A package without the row leaves the copy empty; it is named all the same.
    if (ExtractBinaryToFile(database.Get(), copyPath.c_str(), kDebuggerSettingsRow) != ERROR_SUCCESS)
      ActionLog::Write("no debugger settings in the package (that is fine): the copy stays empty");
  } catch (std::int32_t) {
    // The copy could not be written: debugging by settings file is not offered in this
    // installation, which goes on without the entry.
    FileSystem().RemoveFile(copyPath.c_str());
    ActionLog::Write("debugger settings cannot be copied to %s: debugging by settings file is off",
                     copyPath.c_str());
    return;
  }
  ProfileEntryBatch entries(stagedPath.c_str());
  entries.Set(kSectionDebugger, kKeyDebuggerSettings, copyPath.c_str());
  if (!entries.Write()) {
    FileSystem().RemoveFile(copyPath.c_str());
    ActionLog::Write("debugger settings copy %s cannot be named in the staged file: it is deleted, and debugging "
                     "by settings file is off",
                     copyPath.c_str());
    return;
  }
  ActionLog::Write("debugger settings copy %s", copyPath.c_str());
}

void DeleteDebuggerSettingsCopy(const char* stagedPath) {
  CIniFile staged;
  if (!staged.Load(stagedPath)) return;
  ValueText copy;
  staged.GetString(kSectionDebugger, kKeyDebuggerSettings, "", copy.data(),
                   static_cast<std::int32_t>(copy.Capacity()));
  copy.Terminate();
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
