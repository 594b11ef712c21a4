// The folders on a module copy's path, held from its check until it has been loaded, so that
// no rename of one of them can put another file under the checked name.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "stage/FolderChainHold.h"
#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

TEST(FoldersAbove, NamesEveryFolderUpToTheRoot) {
  const struct {
    const char* path;
    std::vector<std::string> folders;
  } cases[] = {
      {"C:\\users\\me\\Temp\\copy.dll", {"C:\\users\\me\\Temp", "C:\\users\\me", "C:\\users", "C:\\"}},
      {"C:\\copy.dll", {"C:\\"}},
      {"z:/tmp\\\\deep//copy.dll", {"z:/tmp\\\\deep", "z:/tmp", "z:/"}},
      {"C:\\Temp\\sub\\", {"C:\\Temp\\sub", "C:\\Temp", "C:\\"}},
      {"\\\\server\\share\\dir\\copy.dll", {"\\\\server\\share\\dir", "\\\\server\\share\\"}},
      {"\\\\server\\share\\copy.dll", {"\\\\server\\share\\"}},
      // Without a root there is no chain to hold.
      {"copy.dll", {}},
      {"sub\\copy.dll", {}},
      {"C:copy.dll", {}},
      {"\\\\server", {}},
      {"\\\\server\\share", {}},
      {"\\\\\\share\\copy.dll", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_THAT(FoldersAbove(c.path), ElementsAreArray(c.folders)) << c.path;
}

// Records the folders asked for and refuses the ones named.
class WatchedFolders : public ForwardingFileSystem {
 public:
  explicit WatchedFolders(std::vector<std::string> refused) : refused_(std::move(refused)) {}
  HANDLE HoldFolder(const char* path) override {
    asked.push_back(path);
    for (const std::string& name : refused_)
      if (name == path) return INVALID_HANDLE_VALUE;
    return ForwardingFileSystem::HoldFolder(path);
  }
  std::vector<std::string> asked;

 private:
  std::vector<std::string> refused_;
};

TEST(FolderChainHold, HoldsFromTheRootDownAndKeepsTheRestWhereOneIsRefused) {
  ScratchFolder scratch;
  std::string inner = scratch.File("inner");
  ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
  std::vector<std::string> chain = FoldersAbove(inner + "\\copy.dll");
  ASSERT_GE(chain.size(), 3u);
  std::vector<std::string> rootFirst(chain.rbegin(), chain.rend());
  {
    WatchedFolders watched({rootFirst[0]});
    FolderChainHold hold((inner + "\\copy.dll").c_str());
    EXPECT_THAT(watched.asked, ElementsAreArray(rootFirst));
    EXPECT_EQ(hold.HeldCount(), chain.size() - 1);
    // The refused root did not cost the hold of the folders below it.
    EXPECT_FALSE(MoveFileA(inner.c_str(), (inner + "-moved").c_str()));
  }
  WatchedFolders none({});
  FolderChainHold nothing("copy.dll");
  EXPECT_THAT(none.asked, IsEmpty());
  EXPECT_EQ(nothing.HeldCount(), 0u);
  RemoveDirectoryA(inner.c_str());
}

// Renames of the folders, from the copy's own folder up, fail while the hold lives and work
// again once it has gone; what is inside the folders stays open to change.
TEST(FolderChainHold, NoFolderOnThePathCanBeRenamedWhileHeld) {
  ScratchFolder scratch;
  const std::string outer = scratch.File("outer");
  const std::string inner = outer + "\\inner";
  ASSERT_TRUE(CreateDirectoryA(outer.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(inner.c_str(), nullptr));
  const std::string copy = inner + "\\copy.dll";
  WriteFileBytes(copy, "module bytes");
  for (const std::string& folder : {inner, outer}) {
    SCOPED_TRACE(folder);
    {
      FolderChainHold hold(copy.c_str());
      EXPECT_FALSE(MoveFileA(folder.c_str(), (folder + "-moved").c_str()));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      EXPECT_TRUE(FileExists(copy));
      WriteFileBytes(inner + "\\beside.txt", "others may still write here");
      EXPECT_TRUE(DeleteFileA((inner + "\\beside.txt").c_str()));
    }
    ASSERT_TRUE(MoveFileA(folder.c_str(), (folder + "-moved").c_str()));
    ASSERT_TRUE(MoveFileA((folder + "-moved").c_str(), folder.c_str()));
  }
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(inner.c_str());
  RemoveDirectoryA(outer.c_str());
}

}  // namespace
