// Temporary copies that could not be deleted when their owner went, and the later chances
// to delete them; in a temporary folder of the test's own.
#include <gmock/gmock.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "installer/BinaryTempFile.h"
#include "installer/FileSystemProbe.h"
#include "installer/InstallerTestSupport.h"
#include "installer/LeftBehindCopies.h"
#include "support/ForwardingFileSystem.h"
#include "support/LinkPlanter.h"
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

// The identity of the file at path as a line of the list reads it: name, then volume,
// file index and size in hex.
std::string IdentityOf(const std::string& path, long long sizeChange = 0) {
  HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  BY_HANDLE_FILE_INFORMATION information;
  BOOL read = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  if (!read) throw std::runtime_error("no identity of " + path);
  const unsigned long long size =
      ((static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow) + sizeChange;
  char text[64];
  std::snprintf(text, sizeof text, "%08lX:%08lX%08lX:%08lX%08lX", information.dwVolumeSerialNumber,
                information.nFileIndexHigh, information.nFileIndexLow, static_cast<unsigned long>(size >> 32),
                static_cast<unsigned long>(size & 0xFFFFFFFFu));
  return text;
}

std::string Line(const std::string& name, const std::string& identity) { return name + "|" + identity + "\r\n"; }

class LeftBehindCopies : public testing::Test {
 protected:
  LeftBehindCopies() {
    fileSystem.playTempFolder = true;
    fileSystem.tempFolder = folder.Path() + "\\";
  }
  std::string InFolder(const std::string& name) const { return folder.File(name); }
  std::string List() const { return InFolder(kLeftBehindListName); }
  std::string ListedLine(const std::string& name) const { return Line(name, IdentityOf(InFolder(name))); }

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
  const std::string listed = ListedLine(name);
  EXPECT_THAT(ReadFileBytes(List()), Eq(listed));

  // Still in use: stays, and stays listed.
  DeleteLeftBehindCopies();
  EXPECT_TRUE(FileExists(path));
  EXPECT_THAT(ReadFileBytes(List()), Eq(listed));

  delete held;
  DeleteLeftBehindCopies();
  EXPECT_FALSE(FileExists(path));
  EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());
}

// How the system says that a listed copy is still in use differs: a file held without sharing
// (ERROR_SHARING_VIOLATION), the image of a loaded module on Windows (ERROR_ACCESS_DENIED), a
// locked range. Each keeps the copy listed, whether the open for deleting or the deletion says
// it; only a copy that is gone drops from the list.
TEST_F(LeftBehindCopies, EveryAnswerThatTheCopyIsInUseKeepsItListed) {
  class RefusesTheCopy final : public ForwardingFileSystem {
   public:
    explicit RefusesTheCopy(FileSystemApi& below) : ForwardingFileSystem(below) {}
    std::string copy;
    DWORD openError = 0, deleteError = 0;
    HANDLE OpenForDeleting(const char* path) override {
      if (openError && copy == path) {
        SetLastError(openError);
        return INVALID_HANDLE_VALUE;
      }
      return ForwardingFileSystem::OpenForDeleting(path);
    }
    BOOL DeleteOpenFile(HANDLE file) override {
      if (deleteError) {
        SetLastError(deleteError);
        return FALSE;
      }
      return ForwardingFileSystem::DeleteOpenFile(file);
    }
  };
  const struct {
    DWORD openError, deleteError;
    bool staysListed;
  } cases[] = {
      {ERROR_SHARING_VIOLATION, 0, true}, {ERROR_ACCESS_DENIED, 0, true},   {ERROR_LOCK_VIOLATION, 0, true},
      {0, ERROR_ACCESS_DENIED, true},     {ERROR_FILE_NOT_FOUND, 0, false}, {ERROR_PATH_NOT_FOUND, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "open " << c.openError << ", delete " << c.deleteError);
    const std::string copy = InFolder("_vn9.tmp");
    WriteFileBytes(copy, "copy bytes");
    ASSERT_TRUE(RememberLeftBehindCopy(copy.c_str()));
    const std::string listed = ReadFileBytes(List());
    {
      RefusesTheCopy files(fileSystem);
      files.copy = copy;
      files.openError = c.openError;
      files.deleteError = c.deleteError;
      DeleteLeftBehindCopies();
    }
    EXPECT_TRUE(FileExists(copy));
    if (c.staysListed) {
      ASSERT_TRUE(FileExists(List())) << "the list went while the copy is still there";
      EXPECT_THAT(ReadFileBytes(List()), Eq(listed));
      // Once it is free, the next chance deletes it.
      DeleteLeftBehindCopies();
      EXPECT_FALSE(FileExists(copy));
    }
    EXPECT_FALSE(FileExists(List()));
    for (const std::string& name : ListFiles(folder.Path())) DeleteFileA(InFolder(name).c_str());
  }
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
  // Each hostile name comes with the identity of the very file it reaches.
  const std::string victim = IdentityOf(outside.File("victim.txt"));
  const char* hostileNames[] = {"..\\victim.txt", "sub\\victim.txt", "C:victim.txt", "NUL", "..", ". ."};
  std::string text = ListedLine("free.tmp") + "missing.tmp|" + victim + "\n";
  for (const char* name : hostileNames) text += Line(name, victim);
  text += Line("..\\" + outsideName + "\\victim.txt", victim);
  text += outside.File("victim.txt") + "|" + victim;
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
  // A name under which no file stands has no identity to be listed with.
  EXPECT_FALSE(RememberLeftBehindCopy(InFolder("_vn12.tmp").c_str()));
  EXPECT_FALSE(FileExists(List()));
  WriteFileBytes(InFolder("_vn12.tmp"), "copy");
  WriteFileBytes(InFolder("fault0.dll"), "module");
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("_vn12.tmp").c_str()));
  EXPECT_THAT(ReadFileBytes(List()), Eq(ListedLine("_vn12.tmp")));
  // Listed once however often it is left behind; the next name goes on a line of its own.
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("_VN12.tmp").c_str()));
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("fault0.dll").c_str()));
  EXPECT_THAT(ReadFileBytes(List()), Eq(ListedLine("_vn12.tmp") + ListedLine("fault0.dll")));
  // A later copy under a listed name replaces the listed identity.
  WriteFileBytes(InFolder("_vn12.tmp"), "a later copy");
  EXPECT_TRUE(RememberLeftBehindCopy(InFolder("_vn12.tmp").c_str()));
  EXPECT_THAT(ReadFileBytes(List()), Eq(ListedLine("_vn12.tmp") + ListedLine("fault0.dll")));
}

TEST_F(LeftBehindCopies, NoListIsNothingToDo) {
  DeleteLeftBehindCopies();
  EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());
}

// The list lies in a folder that others can write, so they can write it too: a list that
// names a file of the user, as earlier lists named copies (a bare name) or with an identity
// that is not the file's, deletes nothing.
TEST_F(LeftBehindCopies, APlantedListDeletesNoFileOfTheUser) {
  const std::string victim = InFolder("victim-in-temp.txt");
  WriteFileBytes(victim, "the user's document");
  WriteFileBytes(InFolder("other.txt"), "another file");
  const std::string lines[] = {
      "victim-in-temp.txt",
      "victim-in-temp.txt|",
      "victim-in-temp.txt|" + IdentityOf(InFolder("other.txt")),
      "victim-in-temp.txt|" + IdentityOf(victim, 1),
      "victim-in-temp.txt|" + IdentityOf(victim).substr(1),
      "victim-in-temp.txt|" + IdentityOf(victim) + "0",
      "victim-in-temp.txt|not an identity at all, but as long as one",
  };
  for (const std::string& line : lines) {
    WriteFileBytes(List(), line + "\r\n");
    DeleteLeftBehindCopies();
    EXPECT_THAT(ReadFileBytes(victim), Eq("the user's document")) << line;
    EXPECT_FALSE(FileExists(List())) << line;  // the line is dropped, and with it the list
  }
}

// What stands under a listed name later may be another file: it is left alone, and its
// name goes from the list.
TEST_F(LeftBehindCopies, AListedNameUnderWhichAnotherFileStandsNowIsLeftAlone) {
  const struct {
    const char* name;
    void (*replace)(const std::string& copy, const std::string& document);
    const char* stands;  // what is then under the copy's name
  } cases[] = {
      {"another file of the same size",
       [](const std::string& copy, const std::string&) {
         ASSERT_TRUE(MoveFileA(copy.c_str(), (copy + ".moved").c_str()));
         WriteFileBytes(copy, "COPY BYTES");
       },
       "COPY BYTES"},
      {"a link to the user's document, of the same size",
       [](const std::string& copy, const std::string& document) {
         ASSERT_TRUE(MoveFileA(copy.c_str(), (copy + ".moved").c_str()));
         ASSERT_TRUE(CreateHardLinkA(copy.c_str(), document.c_str(), nullptr));
       },
       "the user's"},
      {"the copy itself, written over with more",
       [](const std::string& copy, const std::string&) { WriteFileBytes(copy, "copy bytes, and more"); },
       "copy bytes, and more"},
  };
  for (const auto& c : cases) {
    const std::string copy = InFolder("_vn7.tmp");
    const std::string document = InFolder("victim-in-temp.txt");
    WriteFileBytes(copy, "copy bytes");
    WriteFileBytes(document, "the user's");
    ASSERT_TRUE(RememberLeftBehindCopy(copy.c_str())) << c.name;
    c.replace(copy, document);
    DeleteLeftBehindCopies();
    EXPECT_THAT(ReadFileBytes(copy), Eq(c.stands)) << c.name;
    EXPECT_THAT(ReadFileBytes(document), Eq("the user's")) << c.name;
    EXPECT_FALSE(FileExists(List())) << c.name;
    for (const std::string& name : ListFiles(folder.Path())) DeleteFileA(InFolder(name).c_str());
  }
}

// Between the comparison and the deletion nobody can put another file under the name: the
// file compared is held until it is deleted, through the same handle.
TEST_F(LeftBehindCopies, TheFileComparedIsTheFileDeleted) {
  class SwapsWhileCompared final : public ForwardingFileSystem {
   public:
    explicit SwapsWhileCompared(FileSystemApi& below) : ForwardingFileSystem(below) {}
    std::string copy, document;
    int tries = 0, swapped = 0;
    HANDLE OpenForDeleting(const char* path) override {
      deleting = copy == path;
      return ForwardingFileSystem::OpenForDeleting(path);
    }
    BOOL IdentityOf(HANDLE file, FileIdentity* identity) override {
      if (deleting) {
        ++tries;
        if (MoveFileA(copy.c_str(), (copy + ".moved").c_str()) &&
            CreateHardLinkA(copy.c_str(), document.c_str(), nullptr))
          ++swapped;
      }
      return ForwardingFileSystem::IdentityOf(file, identity);
    }

   private:
    bool deleting = false;
  } files(fileSystem);
  files.copy = InFolder("_vn8.tmp");
  files.document = InFolder("victim-in-temp.txt");
  WriteFileBytes(files.copy, "copy bytes");
  WriteFileBytes(files.document, "the user's");
  ASSERT_TRUE(RememberLeftBehindCopy(files.copy.c_str()));
  DeleteLeftBehindCopies();
  EXPECT_THAT(files.tries, Eq(1));
  EXPECT_THAT(files.swapped, Eq(0));
  EXPECT_THAT(ListFiles(folder.Path()), ElementsAre("victim-in-temp.txt"));
  EXPECT_THAT(ReadFileBytes(files.document), Eq("the user's"));
}

// A copy that cannot be deleted is listed as the file it made, not as whatever stands under
// its name by the time it is listed.
TEST_F(LeftBehindCopies, ACopyIsListedWithTheIdentityItWasMadeWith) {
  class SwapsWhenRemoved final : public ForwardingFileSystem {
   public:
    explicit SwapsWhenRemoved(FileSystemApi& below) : ForwardingFileSystem(below) {}
    std::string copy;
    int swapped = 0;
    BOOL RemoveFile(const char* path) override {
      if (copy != path) return ForwardingFileSystem::RemoveFile(path);
      // In use, as a loaded module is; and meanwhile someone renames it and puts a file of
      // its own in its place.
      if (MoveFileA(path, (copy + ".moved").c_str())) {
        WriteFileBytes(copy, "someone else's file");
        ++swapped;
      }
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  };
  TestSession session{kInstallerPackage};
  {
    SwapsWhenRemoved files(fileSystem);
    CBinaryTempFile copy(session.Handle(), "BigRow", nullptr, true);
    files.copy = copy.Path();
  }
  ASSERT_THAT(ListFiles(folder.Path(), "_vn*.tmp"), testing::SizeIs(1));
  const std::string name = ListFiles(folder.Path(), "_vn*.tmp")[0];
  ASSERT_TRUE(FileExists(List()));
  DeleteLeftBehindCopies();
  EXPECT_THAT(ReadFileBytes(InFolder(name)), Eq("someone else's file"));
  EXPECT_FALSE(FileExists(List()));
}

// The list is rewritten as a new file that replaces the old one: a link to a document of the
// user that others put in a gap of the rewrite is never written through.
TEST_F(LeftBehindCopies, ALinkPlantedInAGapOfTheListsRewriteIsNotWrittenThrough) {
  using Gap = LinkPlanter::Gap;
  const struct {
    const char* name;
    Gap gap;
    bool listed;
  } cases[] = {
      {"under the list's name as the new file is created", Gap::kAsTheFileIsCreated, true},
      {"under the list's name right before the rename", Gap::kBeforeTheRename, true},
      {"under the new file's name", Gap::kUnderTheFreshName, true},
      {"under every new name tried", Gap::kUnderEveryFreshName, false},
  };
  for (const auto& c : cases) {
    const std::string document = InFolder("victim-in-temp.txt");
    WriteFileBytes(document, "the user's document");
    WriteFileBytes(InFolder("_vn1.tmp"), "first copy");
    WriteFileBytes(InFolder("_vn2.tmp"), "second copy");
    ASSERT_TRUE(RememberLeftBehindCopy(InFolder("_vn1.tmp").c_str())) << c.name;
    const std::string before = ReadFileBytes(List());
    {
      LinkPlanter files(List(), document, c.gap, fileSystem);
      EXPECT_THAT(RememberLeftBehindCopy(InFolder("_vn2.tmp").c_str()), Eq(c.listed)) << c.name;
      EXPECT_THAT(files.planted, c.listed ? testing::Matcher<int>(Eq(1)) : testing::Gt(1)) << c.name;
    }
    EXPECT_THAT(ReadFileBytes(document), Eq("the user's document")) << c.name;
    if (c.listed) EXPECT_THAT(ReadFileBytes(List()), Eq(before + ListedLine("_vn2.tmp"))) << c.name;
    for (const std::string& name : ListFiles(folder.Path())) DeleteFileA(InFolder(name).c_str());
  }
}

}  // namespace
