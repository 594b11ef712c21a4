// Copies of Binary-table rows into files, on a real session of the installer fixture package.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>

#include "base/ZelkException.h"
#include "installer/BinaryTempFile.h"
#include "installer/FileSystemProbe.h"
#include "installer/InstallerProbe.h"
#include "installer/InstallerTestSupport.h"
#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::IsEmpty;
using testing::StartsWith;

// Runs the two layers that turn a package row into a file: ExtractBinaryToFile, which answers
// installer errors as return values and raises file errors as std::int32_t, and CBinaryTempFile,
// which turns a failure of either kind into a CZelkException carrying the row name. Results are
// compared byte for byte with the fixture files. Failures are played through InstallerProbe and
// FileSystemProbe objects, which act on calls made while they are in scope, so their place in a
// test matters. Tests that write to the real temporary folder also check that nothing stays
// behind.
struct RowCase {
  const char* row;
  const char* fixture;  // the file the package took the row from
};

const RowCase kRows[] = {
    {"EmptyRow", "installer-empty.bin"},       {"BigRow", "installer-big.bin"},
    {"BytesRow", "installer-bytes.bin"},       {"Quote'Row", "installer-quote.txt"},
    {"x' OR 'a'='a", "installer-sqlword.txt"}, {"Dash--Row", "installer-dashes.txt"},
};

// The Win32 error value that f raises; a test failure (and 0) when it raises none.
template <class F>
std::int32_t RaisedWin32Error(F&& f) {
  // Only std::int32_t is caught. An exception of another type passes through and fails the test by
  // itself.
  try {
    f();
  } catch (std::int32_t value) {
    return value;
  }
  // ADD_FAILURE records the failure without leaving the function, so a return value is still
  // needed.
  ADD_FAILURE() << "no Win32 error value was raised";
  return 0;
}

class BinaryCopyTest : public testing::Test {
 protected:
  TestSession session{kInstallerPackage};
  // Opened from the session's handle, so it must be declared after session. Members are destroyed
  // in reverse order, which lets this handle go while the session still exists.
  OwnedMsiHandle database{MsiGetActiveDatabase(session.Handle())};
  ScratchFolder scratch;
};

TEST_F(BinaryCopyTest, CopiesEveryRowByteForByte) {
  // Each round copies onto the same path. The 255 bytes of BytesRow land where the 25000 of BigRow
  // were, so a copy that failed to cut off the old content would show up here.
  for (const RowCase& c : kRows) {
    std::string path = scratch.File("copy.bin");
    ASSERT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), c.row), Eq(0u)) << c.row;
    EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath(c.fixture)))) << c.row;
  }
  // Pins the fixture sizes, since the comparison above would also pass if a fixture and its row
  // were both cut short.
  EXPECT_THAT(ReadFileBytes(FixturePath("installer-big.bin")).size(), Eq(25000u));
  EXPECT_THAT(ReadFileBytes(FixturePath("installer-bytes.bin")).size(), Eq(255u));
}

TEST_F(BinaryCopyTest, ReadsTheStreamInPiecesOf10240Bytes) {
  InstallerProbe installer;
  std::string path = scratch.File("big.bin");
  ASSERT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "BigRow"), Eq(0u));
  ASSERT_THAT(installer.reads.size(), Eq(4u));
  // 25000 bytes come as 10240 + 10240 + 4520. The short third piece does not end the loop; only
  // the fourth read, which brings 0 bytes, does.
  const DWORD got[] = {10240, 10240, 4520, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_THAT(installer.reads[i].asked, Eq(10240u)) << i;
    EXPECT_THAT(installer.reads[i].got, Eq(got[i])) << i;
  }
  EXPECT_THAT(installer.calls, testing::Contains("RecordReadStream 2"));

  // Clearing the list leaves only the second copy's reads to count. An empty stream still costs
  // one read, and the 25000 bytes already at this path must be gone afterwards.
  installer.reads.clear();
  ASSERT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "EmptyRow"), Eq(0u));
  ASSERT_THAT(installer.reads.size(), Eq(1u));
  EXPECT_THAT(installer.reads[0].got, Eq(0u));
  EXPECT_THAT(ReadFileBytes(path), IsEmpty());
}

TEST_F(BinaryCopyTest, ReplacesAnEarlierFileWhole) {
  std::string path = scratch.File("replaced.txt");
  // Filler unlike the fixture, so that any remnant of the old content breaks the equality below.
  WriteFileBytes(path, std::string(5000, 'o'));
  ASSERT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "Quote'Row"), Eq(0u));
  EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath("installer-quote.txt"))));
}

// A file planted beforehand under the copy's name, here a link to a file elsewhere, is
// removed, not written through: the copy is a new file and the linked file stays as it was.
TEST_F(BinaryCopyTest, PlantedLinkIsReplacedByANewFile) {
  std::string elsewhere = scratch.File("elsewhere.txt");
  std::string path = scratch.File("planted.txt");
  WriteFileBytes(elsewhere, "the attacker's file");
  // Both names now refer to the same file data, so opening path and truncating it would change
  // elsewhere.txt too. Without the link the remaining checks would prove nothing, hence the
  // ASSERT.
  ASSERT_TRUE(CreateHardLinkA(path.c_str(), elsewhere.c_str(), nullptr));
  ASSERT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "Quote'Row"), Eq(0u));
  EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath("installer-quote.txt"))));
  EXPECT_THAT(ReadFileBytes(elsewhere), Eq("the attacker's file"));
}

// The same link planted in the gap between the removal of what stood there and the creation
// of the copy, as a second process polling the name would: the copy cannot be made, and
// nothing reaches the linked file.
TEST_F(BinaryCopyTest, LinkPlantedBetweenRemovalAndCreationIsNotWrittenThrough) {
  class PlantsAfterRemoval final : public ForwardingFileSystem {
   public:
    std::string copy, elsewhere;
    int planted = 0;
    BOOL RemoveFile(const char* path) override {
      BOOL removed = ForwardingFileSystem::RemoveFile(path);
      if (copy == path && CreateHardLinkA(path, elsewhere.c_str(), nullptr)) ++planted;
      return removed;
    }
  } files;
  files.copy = scratch.File("raced.txt");
  files.elsewhere = scratch.File("elsewhere.txt");
  WriteFileBytes(files.elsewhere, "the attacker's file");
  EXPECT_THAT(RaisedWin32Error([&] { ExtractBinaryToFile(database.Get(), files.copy.c_str(), "Quote'Row"); }),
              Eq(Win32ErrorValue(ERROR_FILE_EXISTS)));
  EXPECT_THAT(files.planted, Eq(1));
  EXPECT_THAT(ReadFileBytes(files.elsewhere), Eq("the attacker's file"));
}

TEST_F(BinaryCopyTest, MissingRowOrNoDatabaseCreatesNoFile) {
  std::string path = scratch.File("missing.bin");
  bool created = true;
  EXPECT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "NoSuchRow", &created), Eq(ERROR_NO_MORE_ITEMS));
  EXPECT_FALSE(created);
  EXPECT_FALSE(FileExists(path));
  EXPECT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "BigRow' OR '1'='1"), Eq(ERROR_NO_MORE_ITEMS));
  EXPECT_FALSE(FileExists(path));
  EXPECT_THAT(ExtractBinaryToFile(0, path.c_str(), "BigRow"), Eq(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FileExists(path));

  // An earlier file of that name is not touched.
  WriteFileBytes(path, "earlier");
  EXPECT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "NoSuchRow"), Eq(ERROR_NO_MORE_ITEMS));
  EXPECT_THAT(ReadFileBytes(path), Eq("earlier"));
}

TEST_F(BinaryCopyTest, StreamReadFailureAnswersItsNumber) {
  InstallerProbe installer;
  installer.failReadNumber = 2;
  installer.failReadAnswer = ERROR_INVALID_DATATYPE;
  std::string path = scratch.File("broken.bin");
  bool created = false;
  EXPECT_THAT(ExtractBinaryToFile(database.Get(), path.c_str(), "BigRow", &created), Eq(ERROR_INVALID_DATATYPE));
  EXPECT_TRUE(created);
  EXPECT_THAT(ReadFileBytes(path).size(), Eq(10240u));  // what the first read brought
}

TEST_F(BinaryCopyTest, FileThatCannotBeCreatedRaisesItsWin32Value) {
  std::string path = scratch.File("no-such-folder\\copy.bin");
  EXPECT_THAT(RaisedWin32Error([&] { ExtractBinaryToFile(database.Get(), path.c_str(), "BigRow"); }),
              Eq(static_cast<std::int32_t>(0x80070003)));  // ERROR_PATH_NOT_FOUND
}

TEST_F(BinaryCopyTest, FailedWriteRaisesItsWin32Value) {
  FileSystemProbe fileSystem;
  fileSystem.failWrite = true;
  fileSystem.playedError = ERROR_DISK_FULL;
  std::string path = scratch.File("full.bin");
  EXPECT_THAT(RaisedWin32Error([&] { ExtractBinaryToFile(database.Get(), path.c_str(), "BigRow"); }),
              Eq(static_cast<std::int32_t>(0x80070070)));
  // BigRow has three pieces to write, so a count of one shows that the copy stops at the first
  // failed write.
  EXPECT_THAT(fileSystem.writes, Eq(1u));

  // A write that stops short without an error code still fails the copy.
  fileSystem.failWrite = false;
  fileSystem.shortWrite = true;
  // With no error code to report, the raised value falls back to 29 (0x1D) under the Win32
  // facility, so the failure cannot be mistaken for success.
  fileSystem.playedError = 0;
  EXPECT_THAT(RaisedWin32Error([&] { ExtractBinaryToFile(database.Get(), path.c_str(), "BigRow"); }),
              Eq(static_cast<std::int32_t>(0x8007001D)));  // ERROR_WRITE_FAULT
}

// 0 stays 0 and so still means success. Other values keep their low 16 bits under 0x8007: 1627 is
// 0x65B and gives 0x8007065B, while 0x12345 loses its leading 1 and gives 0x80072345. The top bit
// makes the result negative as a std::int32_t.
TEST(Win32ErrorValue, KeepsTheLowWordUnderTheWin32Facility) {
  EXPECT_THAT(Win32ErrorValue(0), Eq(0));
  EXPECT_THAT(Win32ErrorValue(5), Eq(static_cast<std::int32_t>(0x80070005)));
  EXPECT_THAT(Win32ErrorValue(1627), Eq(static_cast<std::int32_t>(0x8007065B)));
  EXPECT_THAT(Win32ErrorValue(0x12345), Eq(static_cast<std::int32_t>(0x80072345)));
  EXPECT_LT(Win32ErrorValue(2), 0);
}

// Every path out of the copy releases the database's view and row, the parameter record
// and the file.
TEST_F(BinaryCopyTest, EveryHandleIsReleasedOnEveryPath) {
  std::string path = scratch.File("handles.bin");
  struct PathCase {
    const char* what;
    const char* row;
    // The number of the read that fails; 0 lets all of them succeed. With 3, BigRow fails after
    // two pieces have been written.
    unsigned failRead;
    bool failWrite;
    const char* target;
  };
  std::string missingFolder = scratch.File("absent\\x.bin");
  const PathCase cases[] = {
      {"success", "BigRow", 0, false, path.c_str()},
      {"missing row", "NoSuchRow", 0, false, path.c_str()},
      {"stream read fails", "BigRow", 3, false, path.c_str()},
      {"write fails", "BigRow", 0, true, path.c_str()},
      {"create fails", "BigRow", 0, false, missingFolder.c_str()},
  };
  for (const PathCase& c : cases) {
    // Fresh probes for each case keep one case's settings and open handles out of the next. The
    // fixture's own database handle was opened earlier and is not among those expected to be
    // closed.
    InstallerProbe installer;
    installer.failReadNumber = c.failRead;
    FileSystemProbe fileSystem;
    fileSystem.failWrite = c.failWrite;
    fileSystem.playedError = ERROR_DISK_FULL;
    // The write and create failures raise, while the other cases return. Either ending is
    // accepted, because only the handles left open matter here.
    try {
      ExtractBinaryToFile(database.Get(), c.target, c.row);
    } catch (std::int32_t) {
    }
    EXPECT_THAT(installer.openHandles, IsEmpty()) << c.what;
    EXPECT_THAT(fileSystem.openFiles, IsEmpty()) << c.what;
  }
}

TEST(MakeTempFileName, CreatesAnEmptyUniqueFileInTheTemporaryFolder) {
  ValueText first;
  ValueText second;
  ASSERT_TRUE(MakeTempFileName(first));
  ASSERT_TRUE(MakeTempFileName(second));
  // The names are kept and the files deleted before the checks, so a failed expectation leaves no
  // files behind. The first file still existed while the second was made, which is what forces the
  // names apart.
  std::string a = first.c_str();
  std::string b = second.c_str();
  DeleteFileA(first.c_str());
  DeleteFileA(second.c_str());
  EXPECT_THAT(FolderOf(a), Eq(TempFolder()));
  EXPECT_THAT(FileNameOf(a), StartsWith("_vn"));
  EXPECT_NE(a, b);
}

TEST(MakeTempFileName, FailsWithoutAFolderOrAName) {
  FileSystemProbe fileSystem;
  fileSystem.playTempFolder = true;
  fileSystem.tempFolder = "";
  ValueText path;
  EXPECT_FALSE(MakeTempFileName(path));

  // Back to the real temporary folder, so that this time the creation of the unique file is the
  // step that fails.
  fileSystem.playTempFolder = false;
  fileSystem.failUniqueFile = true;
  EXPECT_FALSE(MakeTempFileName(path));
  EXPECT_TRUE(path.Empty());
}

// CBinaryTempFile: the copy under a unique or a given name, and what it leaves behind.
class BinaryTempFileTest : public BinaryCopyTest {
 protected:
  // Set up before each test body, so files that were already in the folder do not count as left
  // behind. It covers unique names only; tests that give a name check that name themselves.
  TempFolderWatch uniqueFiles{"_vn*"};
};

TEST_F(BinaryTempFileTest, UniqueCopyGoesWithItsOwner) {
  // Declared outside the block because the path is needed after copy has been destroyed.
  std::string path;
  {
    CBinaryTempFile copy(session.Handle(), "BigRow", nullptr, true);
    path = copy.Path();
    EXPECT_THAT(FolderOf(path), Eq(TempFolder()));
    EXPECT_THAT(FileNameOf(path), StartsWith("_vn"));
    EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath("installer-big.bin"))));
  }
  EXPECT_FALSE(FileExists(path));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

TEST_F(BinaryTempFileTest, CopyWithoutDeleteOnDestroyStays) {
  std::string path;
  {
    CBinaryTempFile copy(session.Handle(), "Quote'Row", "", false);
    path = copy.Path();
  }
  EXPECT_TRUE(FileExists(path));
  EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath("installer-quote.txt"))));
  // The owner was told not to delete, so the test has to, and before the watch is asked for new
  // files.
  DeleteFileA(path.c_str());
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

struct NamedCase {
  const char* fileName;
  const char* landsAs;  // null: under a unique name
};

// Whatever folder part a given name carries, the copy lands in the temporary folder.
TEST_F(BinaryTempFileTest, GivenNameKeepsOnlyItsLastComponent) {
  const NamedCase cases[] = {
      {"zelk-calc.dll", "zelk-calc.dll"},
      {"..\\zelk-up.dll", "zelk-up.dll"},
      {"..\\..\\..\\zelk-far.dll", "zelk-far.dll"},
      {"C:\\windows\\zelk-drive.dll", "zelk-drive.dll"},
      {"C:zelk-relative.dll", "zelk-relative.dll"},
      {"sub/dir/zelk-slash.dll", "zelk-slash.dll"},
      {"..", nullptr},
      {".", nullptr},
      {"C:\\windows\\", nullptr},
      {"NUL", nullptr},
      {"C:\\x\\con.dll", nullptr},
  };
  TempFolderWatch zelkFiles("zelk-*");
  for (const NamedCase& c : cases) {
    std::string path;
    {
      CBinaryTempFile copy(session.Handle(), "Dash--Row", c.fileName, true);
      path = copy.Path();
      EXPECT_THAT(FolderOf(path), Eq(TempFolder())) << c.fileName;
      if (c.landsAs)
        EXPECT_THAT(FileNameOf(path), Eq(c.landsAs)) << c.fileName;
      else
        EXPECT_THAT(FileNameOf(path), StartsWith("_vn")) << c.fileName;
      EXPECT_THAT(ReadFileBytes(path), Eq(ReadFileBytes(FixturePath("installer-dashes.txt")))) << c.fileName;
    }
    EXPECT_FALSE(FileExists(path)) << c.fileName;
  }
  EXPECT_THAT(zelkFiles.NewFiles(), IsEmpty());
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

TEST_F(BinaryTempFileTest, FailedCopyRaisesWithTheRowNameAndLeavesNothing) {
  struct FailCase {
    const char* what;
    const char* row;
    const char* fileName;
  };
  const FailCase cases[] = {
      {"missing row, unique name", "NoSuchRow", nullptr},
      {"missing row, given name", "NoSuchRow", "zelk-missing.dll"},
      {"quoted missing row", "BigRow' OR '1'='1", nullptr},
  };
  for (const FailCase& c : cases) {
    CZelkException failure = RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), c.row, c.fileName, true); });
    EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT)) << c.what;
    EXPECT_THAT(std::string(failure.text.c_str()), Eq(c.row)) << c.what;
  }
  EXPECT_FALSE(FileExists(TempFolder() + "zelk-missing.dll"));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

TEST_F(BinaryTempFileTest, FailedCopyRemovesItsPartlyWrittenFile) {
  for (const char* fileName : {static_cast<const char*>(nullptr), "zelk-partial.dll"}) {
    InstallerProbe installer;
    installer.failReadNumber = 2;  // after one piece was written
    CZelkException failure = RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), "BigRow", fileName, false); });
    EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT));
    EXPECT_THAT(std::string(failure.text.c_str()), Eq("BigRow"));
    EXPECT_THAT(installer.reads.size(), Eq(2u));
    EXPECT_THAT(installer.openHandles, IsEmpty());
  }
  {
    FileSystemProbe fileSystem;
    fileSystem.failWrite = true;
    fileSystem.playedError = ERROR_DISK_FULL;
    CZelkException failure =
        RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), "BigRow", "zelk-full.dll", false); });
    EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT));
    EXPECT_THAT(fileSystem.openFiles, IsEmpty());
  }
  EXPECT_FALSE(FileExists(TempFolder() + "zelk-partial.dll"));
  EXPECT_FALSE(FileExists(TempFolder() + "zelk-full.dll"));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

TEST_F(BinaryTempFileTest, FailedCopyUnderAGivenNameKeepsAnOlderFileItNeverReplaced) {
  std::string older = TempFolder() + "zelk-older.dll";
  WriteFileBytes(older, "older copy");
  EXPECT_THAT(RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), "NoSuchRow", "zelk-older.dll", true); }).kind,
              Eq(FAIL_BINARY_EXTRACT));
  EXPECT_THAT(ReadFileBytes(older), Eq("older copy"));
  DeleteFileA(older.c_str());
}

TEST_F(BinaryTempFileTest, NoDatabaseFailsAndLeavesNothing) {
  InstallerProbe installer;
  installer.noDatabase = true;
  for (const char* fileName : {static_cast<const char*>(nullptr), "zelk-deferred.dll"}) {
    CZelkException failure = RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), "BigRow", fileName, true); });
    EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT));
    EXPECT_THAT(std::string(failure.text.c_str()), Eq("BigRow"));
  }
  EXPECT_FALSE(FileExists(TempFolder() + "zelk-deferred.dll"));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
  EXPECT_THAT(installer.openHandles, IsEmpty());
}

TEST_F(BinaryTempFileTest, NoPlaceForTheCopyFailsWithTheRowName) {
  FileSystemProbe fileSystem;
  fileSystem.playTempFolder = true;
  fileSystem.tempFolder = "";  // no temporary folder at all
  for (const char* fileName : {static_cast<const char*>(nullptr), "zelk-calc.dll"}) {
    CZelkException failure = RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), "BigRow", fileName, true); });
    EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT));
    EXPECT_THAT(std::string(failure.text.c_str()), Eq("BigRow"));
  }
  // A folder that leaves no room for the given name.
  fileSystem.tempFolder = "C:\\" + std::string(240, 'f') + "\\";
  CZelkException failure = RaisedFailure(
      [&] { CBinaryTempFile copy(session.Handle(), "BigRow", "zelk-a-rather-long-module-name.dll", true); });
  EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT));
  EXPECT_THAT(std::string(failure.text.c_str()), Eq("BigRow"));

  fileSystem.playTempFolder = false;
  fileSystem.failUniqueFile = true;
  failure = RaisedFailure([&] { CBinaryTempFile copy(session.Handle(), "BigRow", nullptr, true); });
  EXPECT_THAT(failure.kind, Eq(FAIL_BINARY_EXTRACT));
  EXPECT_THAT(uniqueFiles.NewFiles(), IsEmpty());
}

}  // namespace
