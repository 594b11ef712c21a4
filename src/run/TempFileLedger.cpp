#include "run/TempFileLedger.h"

#include <algorithm>
#include <cctype>

#include "invoke/FaultGuard.h"

namespace {

bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A module still loaded from path (a call that faulted or left the stack unbalanced may
// keep it) holds the file: release it, inside the fault frame, since its detach code runs.
void ReleaseModuleOf(const std::string& path) {
  for (int round = 0; round < 64; ++round) {
    HMODULE module = GetModuleHandleA(path.c_str());
    if (!module) return;
    auto release = [module] { FreeLibrary(module); };
    if (!RunFaultGuarded(release)) return;
  }
}

}  // namespace

TempFileLedger::TempFileLedger() : real_(FileSystem()), override_(*this) {}

void TempFileLedger::Record(const char* path) {
  if (!path || !*path) return;
  for (const std::string& known : created_)
    if (SamePath(known, path)) return;
  created_.emplace_back(path);
}

UINT TempFileLedger::CreateUniqueFile(const char* folder, const char* prefix, char* path) {
  UINT answer = real_.CreateUniqueFile(folder, prefix, path);
  if (answer) Record(path);
  return answer;
}

HANDLE TempFileLedger::CreateForWriting(const char* path) {
  HANDLE file = real_.CreateForWriting(path);
  if (file != INVALID_HANDLE_VALUE) Record(path);
  return file;
}

HANDLE TempFileLedger::CreateFresh(const char* path) {
  HANDLE file = real_.CreateFresh(path);
  if (file != INVALID_HANDLE_VALUE) Record(path);
  return file;
}

// A file the run removed is no longer its own: something else may put a file there later.
BOOL TempFileLedger::RemoveFile(const char* path) {
  BOOL removed = real_.RemoveFile(path);
  if (removed)
    created_.erase(std::remove_if(created_.begin(), created_.end(),
                                  [path](const std::string& known) { return SamePath(known, path); }),
                   created_.end());
  return removed;
}

std::vector<std::string> TempFileLedger::Sweep() {
  std::vector<std::string> kept;
  for (const std::string& path : created_) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    ReleaseModuleOf(path);
    if (!real_.RemoveFile(path.c_str())) kept.push_back(path);
  }
  created_.clear();
  return kept;
}
