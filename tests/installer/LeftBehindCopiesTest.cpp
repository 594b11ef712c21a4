// Temporary copies that could not be deleted when their owner went, and the later chances
// to delete them; in a temporary folder of the test's own.
#include <gmock/gmock.h>

#include <string>

#include "installer/BinaryTempFile.h"
#include "installer/FileSystemProbe.h"
#include "installer/InstallerTestSupport.h"
#include "installer/LeftBehindCopies.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::ElementsAre;
using testing::Eq;
using testing::IsEmpty;
using testing::StartsWith;

// Holds a file open without sharing, as the loader holds the file of a loaded module:
// it cannot be deleted until the handle goes.
class FileInUse {
 public:
  explicit FileInUse(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~FileInUse() { Release(); }
  bool Held() const { return file_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Held()) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
};

class LeftBehindCopies : public testing::Test {
 protected:
  LeftBehindCopies() {
    fileSystem.playTempFolder = true;
    fileSystem.tempFolder = folder.Path() + "\\";
  }
  std::string InFolder(const std::string& name) const { return folder.File(name); }
  std::string List() const { return InFolder(kLeftBehindListName); }

  ScratchFolder folder;
  FileSystemProbe fileSystem;
};

TEST_F(LeftBehindCopies, ACopyInUseIsListedAndDeletedByTheFirstChanceAfterItIsFree) {
  TestSession session{kInstallerPackage};
  std::string path;
  FileInUse* held = nullptr;
  {
    CBinaryTempFile copy(session.Handle(), "BigRow", nullptr, true);
    path = copy.Path();
    held = new FileInUse(path);
    ASSERT_TRUE(held->Held());
  }
  std::string name = path.substr(path.rfind('\\') + 1);
  EXPECT_THAT(name, StartsWith("_vn"));
  EXPECT_TRUE(FileExists(path));
  EXPECT_THAT(ReadFileBytes(List()), Eq(name + "\r\n"));

  // Still in use: stays, and stays listed.
  DeleteLeftBehindCopies();
  EXPECT_TRUE(FileExists(path));
  EXPECT_THAT(ReadFileBytes(List()), Eq(name + "\r\n"));

  delete held;
  DeleteLeftBehindCopies();
  EXPECT_FALSE(FileExists(path));
  EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());
}

TEST_F(LeftBehindCopies, ACopyThatCouldBeDeletedLeavesNoList) {
  TestSession session{kInstallerPackage};
  { CBinaryTempFile copy(session.Handle(), "BigRow", nullptr, true); }
  EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());
}

// The list lies in a folder that others can write: whatever it names, only plain file names
// inside the temporary folder are ever deleted.
TEST_F(LeftBehindCopies, ListedNamesReachNothingOutsideTheTemporaryFolder) {
  ScratchFolder outside;
  WriteFileBytes(outside.File("victim.txt"), "keep");
  std::string outsideName = outside.Path().substr(outside.Path().rfind('\\') + 1);
  WriteFileBytes(InFolder("free.tmp"), "go");
  const char* hostileNames[] = {"..\\victim.txt", "sub\\victim.txt", "C:victim.txt", "NUL", "..", ". ."};
  std::string text = "free.tmp\r\nmissing.tmp\n";
  for (const char* name : hostileNames) text += std::string(name) + "\r\n";
  text += "..\\" + outsideName + "\\victim.txt\r\n";
  text += outside.File("victim.txt");
  WriteFileBytes(List(), text);

  DeleteLeftBehindCopies();
  EXPECT_TRUE(FileExists(outside.File("victim.txt")));
  EXPECT_FALSE(FileExists(InFolder("free.tmp")));
  EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());  // every entry dropped, then the list
}

TEST_F(LeftBehindCopies, OnlyFilesDirectlyInTheTemporaryFolderAreListed) {
  ScratchFolder outside;
  const std::string refused[] = {outside.File("a.tmp"), InFolder("sub\\a.tmp"), "a.tmp", InFolder("")};
  for (const std::string& path : refused) EXPECT_FALSE(RememberLeftBehindCopy(path.c_str())) << path;
  EXPECT_FALSE(FileExists(List()));
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("_vn12.tmp").c_str()));
  EXPECT_THAT(ReadFileBytes(List()), Eq("_vn12.tmp\r\n"));
  // Listed once however often it is left behind; the next name goes on a line of its own.
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("_VN12.tmp").c_str()));
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("fault0.dll").c_str()));
  EXPECT_THAT(ReadFileBytes(List()), Eq("_vn12.tmp\r\nfault0.dll\r\n"));
}

TEST_F(LeftBehindCopies, NoListIsNothingToDo) {
  DeleteLeftBehindCopies();
  EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());
}

}  // namespace
