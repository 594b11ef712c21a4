#include "base/FileRewrite.h"

#include <windows.h>

#include <cstdio>

#include "base/ActionLog.h"
#include "base/FileSystemApi.h"
#include "base/FixedText.h"

namespace {

// A few names taken by others are chance; more are someone planting them.
constexpr int kFreshNameTries = 8;

using PathText = FixedText<MAX_PATH>;  // what the ANSI file functions take

// Beside path, so that the rename stays on its volume. The suffix is appended rather than
// the last component replaced: the path need not be split, which a double-byte code page
// makes a matter of its lead bytes. Not foreseeable across processes and runs, and never
// the same twice in one.
bool FreshNameFor(const char* path, PathText& fresh) {
  static LONG counter = 0;
  const DWORD number = (GetCurrentProcessId() * 2654435761u) ^ (GetTickCount() * 40503u) ^
                       (static_cast<DWORD>(InterlockedIncrement(&counter)) * 2246822519u);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".~%08lX", static_cast<unsigned long>(number));
  fresh.Assign(path);
  return fresh.Append(suffix);
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return bytes.empty() || (FileSystem().WriteBytes(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
                           written == bytes.size());
}

}  // namespace

bool RewriteFile(const char* path, const std::string& bytes) {
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    PathText fresh;
    if (!FreshNameFor(path, fresh)) {
      ActionLog::Write("%s cannot be rewritten: no fresh name beside it fits %u characters", path,
                       static_cast<unsigned>(PathText::Capacity() - 1));
      return false;
    }
    bool written = false;
    {
      OwnedFile file(FileSystem().CreateFresh(fresh.c_str()));
      if (!file.IsOpen()) {
        DWORD error = FileSystem().LastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        return false;
      }
      written = WriteAll(file.Get(), bytes);
    }
    if (written && FileSystem().MoveOver(fresh.c_str(), path)) return true;
    FileSystem().RemoveFile(fresh.c_str());
    return false;
  }
  ActionLog::Write("%s cannot be rewritten: every fresh name tried beside it was taken", path);
  return false;
}
