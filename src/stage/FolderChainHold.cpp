#include "stage/FolderChainHold.h"

#include "base/ActionLog.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The position after the root's separator ("C:\", "\\server\share\"); 0 when there is none.
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return 3;
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
  std::size_t serverEnd = 2;
  while (serverEnd < path.size() && !IsSeparator(path[serverEnd])) ++serverEnd;
  std::size_t shareEnd = serverEnd + 1;
  while (shareEnd < path.size() && !IsSeparator(path[shareEnd])) ++shareEnd;
  if (serverEnd == 2 || shareEnd >= path.size() || shareEnd == serverEnd + 1) return 0;
  return shareEnd + 1;
}

}  // namespace

std::vector<std::string> FoldersAbove(const std::string& path) {
  std::size_t root = RootLength(path);
  if (root == 0) return {};
  std::vector<std::string> folders;
  for (std::size_t end = path.size(); end-- > root;)
    if (IsSeparator(path[end]) && !IsSeparator(path[end - 1])) folders.push_back(path.substr(0, end));
  folders.push_back(path.substr(0, root));
  return folders;
}

FolderChainHold::FolderChainHold(const char* filePath) {
  std::vector<std::string> folders = FoldersAbove(filePath);
  // A path without a root leads wherever the current folder is.
  whole_ = !folders.empty();
  // From the root down: each folder is opened by its name inside a parent that is already
  // held, so the held folders are the chain that the path names afterwards.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    auto hold = std::make_unique<OwnedFile>(FileSystem().HoldFolder(folder->c_str()));
    if (!hold->IsOpen()) {
      ActionLog::Write("the folder %s cannot be held against renaming (error %lu)", folder->c_str(),
                       static_cast<unsigned long>(FileSystem().LastError()));
      whole_ = false;
      continue;
    }
    holds_.push_back(std::move(hold));
  }
}
