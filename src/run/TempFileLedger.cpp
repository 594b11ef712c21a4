#include "run/TempFileLedger.h"

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "invoke/FaultGuard.h"
#include "run/SamePath.h"

namespace {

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

const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// A view at base that the loader counts among the process's modules.
bool IsLoadedModule(void* base) {
  HMODULE module = nullptr;
  return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(base), &module) &&
         module;
}

// The system names a mapped file by its device path ("\Device\HarddiskVolume2\...", or
// "\??\C:\..." under Wine): the file name is what both forms share with path.
bool MapsFileNamed(void* base, const char* fileName) {
  char mapped[MAX_PATH + 1] = "";
  DWORD length = GetMappedFileNameA(GetCurrentProcess(), base, mapped, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  mapped[length] = '\0';
  return SamePath(FileNameOf(mapped), fileName);
}

// Wine keeps the image of a module whose imports it could not find mapped until the process
// ends, though the loader lists no such module; the file cannot be deleted meanwhile. Such
// a view of the file, one that no loaded module owns, is unmapped.
void UnmapOrphanedImageViews(const std::string& path) {
  const char* fileName = FileNameOf(path.c_str());
  MEMORY_BASIC_INFORMATION region;
  for (std::uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) == sizeof region;) {
    if (region.Type == MEM_IMAGE && region.BaseAddress == region.AllocationBase &&
        !IsLoadedModule(region.BaseAddress) && MapsFileNamed(region.BaseAddress, fileName))
      UnmapViewOfFile(region.BaseAddress);
    const std::uintptr_t next = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;
    at = next;
  }
}

}  // namespace

TempFileLedger::TempFileLedger(Listener* listener) : real_(FileSystem()), listener_(listener), override_(*this) {}

void TempFileLedger::Record(const char* path) {
  if (!path || !*path) return;
  for (const std::string& known : created_)
    if (SamePath(known, path)) return;
  created_.emplace_back(path);
  if (listener_) listener_->Created(created_.back());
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

void TempFileLedger::Forget(const char* path) {
  auto forgotten = std::remove_if(created_.begin(), created_.end(),
                                  [path](const std::string& known) { return SamePath(known, path); });
  if (listener_)
    for (auto known = forgotten; known != created_.end(); ++known) listener_->Removed(*known);
  created_.erase(forgotten, created_.end());
}

// A file the run removed is no longer its own: something else may put a file there later.
BOOL TempFileLedger::RemoveFile(const char* path) {
  BOOL removed = real_.RemoveFile(path);
  if (removed) Forget(path);
  return removed;
}

// A rewrite: the fresh file becomes the file under to.
BOOL TempFileLedger::MoveOver(const char* from, const char* to) {
  BOOL moved = real_.MoveOver(from, to);
  if (moved) {
    Forget(from);
    Record(to);
  }
  return moved;
}

HANDLE TempFileLedger::OpenForDeleting(const char* path) {
  HANDLE file = real_.OpenForDeleting(path);
  if (file != INVALID_HANDLE_VALUE) heldForDeleting_.push_back(HeldForDeleting{file, path, false});
  return file;
}

BOOL TempFileLedger::DeleteOpenFile(HANDLE file) {
  BOOL marked = real_.DeleteOpenFile(file);
  for (HeldForDeleting& held : heldForDeleting_)
    if (held.file == file && marked) held.deleting = true;
  return marked;
}

// A file marked for deletion goes with its handle.
BOOL TempFileLedger::CloseFile(HANDLE file) {
  BOOL closed = real_.CloseFile(file);
  for (auto held = heldForDeleting_.begin(); held != heldForDeleting_.end(); ++held) {
    if (held->file != file) continue;
    if (held->deleting) Forget(held->path.c_str());
    heldForDeleting_.erase(held);
    break;
  }
  return closed;
}

std::vector<std::string> TempFileLedger::Sweep() {
  std::vector<std::string> kept;
  for (const std::string& path : created_) {
    bool gone = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (!gone) {
      ReleaseModuleOf(path);
      gone = real_.RemoveFile(path.c_str());
    }
    if (!gone) {
      UnmapOrphanedImageViews(path);
      gone = real_.RemoveFile(path.c_str());
    }
    if (!gone)
      kept.push_back(path);
    else if (listener_)
      listener_->Removed(path);
  }
  created_.clear();
  return kept;
}
