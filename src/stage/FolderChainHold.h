#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/FileSystemApi.h"

// The folders that hold a file, from the file's own folder up to the root of its drive or
// share ("C:\a\b\f.dll": C:\a\b, C:\a, C:\); none for a path without a root.
std::vector<std::string> FoldersAbove(const std::string& path);

// Every folder on a file's path, held so that nobody can rename or remove it while this
// object lives: the path then leads to the same file for as long, and a file checked through
// an open handle is the file that is later opened by its name (as the loader does). A folder
// that cannot be held (another process has it open for deleting, say) is logged; Whole() then
// answers false, and the path cannot be trusted to lead to the file.
class FolderChainHold {
 public:
  explicit FolderChainHold(const char* filePath);
  FolderChainHold(const FolderChainHold&) = delete;
  FolderChainHold& operator=(const FolderChainHold&) = delete;

  std::size_t HeldCount() const { return holds_.size(); }
  bool Whole() const { return whole_; }

 private:
  bool whole_ = true;
  std::vector<std::unique_ptr<OwnedFile>> holds_;
};
