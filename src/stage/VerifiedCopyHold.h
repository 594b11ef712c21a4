#pragma once
#include <memory>
#include <string>

#include "base/FileSystemApi.h"
#include "stage/FolderChainHold.h"

// A module copy held from its check until this object goes, so that what the loader opens by
// its name is the file checked: every folder of its path held against renaming, the file
// against writers and deleters, and its digest, taken through that handle, the one its maker
// took of the bytes it wrote. Check raises FAIL_HANDOVER_MISMATCH naming the copy, after a log
// line that says why, when anything cannot be held or the digest differs; nothing is loaded
// then.
class VerifiedCopyHold {
 public:
  VerifiedCopyHold() = default;
  VerifiedCopyHold(const VerifiedCopyHold&) = delete;
  VerifiedCopyHold& operator=(const VerifiedCopyHold&) = delete;

  // maker: who made the copy, for the log ("start-up", "this action").
  void Check(const char* path, const std::string& expectedDigest, const char* maker);

 private:
  std::unique_ptr<FolderChainHold> folders_;
  std::unique_ptr<OwnedFile> file_;
};
