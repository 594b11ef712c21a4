#pragma once
#include <windows.h>

#include <cstring>
#include <string>

#include "support/ForwardingFileSystem.h"

// Plays another process of the user that puts a hard link to a document of the user into a
// gap of a rewrite of target, a file in a folder that both can write. The rewrite must never
// write through it: the document keeps its bytes.
class LinkPlanter final : public ForwardingFileSystem {
 public:
  enum class Gap {
    kAsTheFileIsCreated,   // under target's name, when the rewrite creates its file
    kBeforeTheRename,      // under target's name, when the rewrite moves its file over target
    kUnderTheFreshName,    // under the new name beside target that the rewrite creates first
    kUnderEveryFreshName,  // the same for every new name it tries
  };

  LinkPlanter(std::string target, std::string document, Gap gap, FileSystemApi& below = FileSystemApi::Platform())
      : ForwardingFileSystem(below), target_(std::move(target)), document_(std::move(document)), gap_(gap) {}

  int planted = 0;

  HANDLE CreateForWriting(const char* path) override {
    if (gap_ == Gap::kAsTheFileIsCreated && IsTarget(path)) PlantUnderTarget();
    return ForwardingFileSystem::CreateForWriting(path);
  }
  HANDLE CreateFresh(const char* path) override {
    if (gap_ == Gap::kAsTheFileIsCreated && (IsTarget(path) || IsBesideTarget(path))) PlantUnderTarget();
    bool plantFresh = gap_ == Gap::kUnderEveryFreshName || (gap_ == Gap::kUnderTheFreshName && planted == 0);
    if (plantFresh && IsBesideTarget(path) && CreateHardLinkA(path, document_.c_str(), nullptr)) ++planted;
    return ForwardingFileSystem::CreateFresh(path);
  }
  BOOL MoveOver(const char* from, const char* to) override {
    if (gap_ == Gap::kBeforeTheRename && IsTarget(to)) PlantUnderTarget();
    return ForwardingFileSystem::MoveOver(from, to);
  }

 private:
  bool IsTarget(const char* path) const { return _stricmp(path, target_.c_str()) == 0; }
  // Another name in target's folder (the tests' paths are plain ASCII).
  bool IsBesideTarget(const char* path) const {
    const std::size_t folder = target_.rfind('\\') + 1;
    return !IsTarget(path) && _stricmp(path, document_.c_str()) != 0 && std::strlen(path) > folder &&
           _strnicmp(path, target_.c_str(), folder) == 0 && !std::strchr(path + folder, '\\');
  }
  void PlantUnderTarget() {
    DeleteFileA(target_.c_str());
    if (CreateHardLinkA(target_.c_str(), document_.c_str(), nullptr)) ++planted;
  }

  std::string target_;
  std::string document_;
  Gap gap_;
};
