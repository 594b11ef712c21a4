// The staged description file's name and its place in the temporary folder.
#include <gmock/gmock.h>

#include <string>

#include "installer/FileSystemProbe.h"
#include "installer/InstallerTestSupport.h"
#include "installer/StagedFile.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::StartsWith;

// The name expected while the session keeps the fixture's own product code.
const std::string kStagedName = std::string("DLL_") + kInstallerProductCode + ".ini";

TEST(StagedFile, NameCarriesTheProductCode) {
  TestSession session(kInstallerPackage);
  ValueText name;
  GetStagedFileName(session.Handle(), name);
  EXPECT_THAT(std::string(name.c_str()), Eq(kStagedName));

  // The second call must read the property afresh and replace the earlier text in the same buffer,
  // not append to it.
  session.SetProperty("ProductCode", "{00000000-1111-2222-3333-444444444444}");
  GetStagedFileName(session.Handle(), name);
  EXPECT_THAT(std::string(name.c_str()), Eq("DLL_{00000000-1111-2222-3333-444444444444}.ini"));
}

TEST(StagedFile, NameOfAnOverlongProductCodeStaysInItsBuffer) {
  TestSession session(kInstallerPackage);
  session.SetProperty("ProductCode", std::string(600, 'P').c_str());
  ValueText name;
  GetStagedFileName(session.Handle(), name);
  // The full name would need 4 + 600 + 4 = 608 characters. The call gives no error and the result
  // stops at 259, unlike MakeTempPath, which refuses a path that is too long.
  EXPECT_THAT(name.Length(), Eq(259u));
  EXPECT_THAT(std::string(name.c_str()), StartsWith("DLL_PPPP"));
}

TEST(StagedFile, NameWithoutASessionHasAnEmptyProductPart) {
  // The preset text shows that the buffer is overwritten even when there is no session to read
  // from.
  ValueText name("untouched");
  GetStagedFileName(0, name);
  EXPECT_THAT(std::string(name.c_str()), Eq("DLL_.ini"));
}

struct JoinCase {
  const char* folder;
  const char* path;
};

TEST(StagedFile, PathJoinsFolderAndNameWithOneBackslash) {
  const JoinCase cases[] = {
      {"C:\\Temp\\", "C:\\Temp\\DLL_{A}.ini"},
      {"C:\\Temp", "C:\\Temp\\DLL_{A}.ini"},
      {"C:\\", "C:\\DLL_{A}.ini"},
      // Only one trailing backslash goes.
      {"C:\\Temp\\\\", "C:\\Temp\\\\DLL_{A}.ini"},
      {"\\\\server\\share\\", "\\\\server\\share\\DLL_{A}.ini"},
  };
  FileSystemProbe fileSystem;
  // From here the probe answers for the system's temporary folder, so each case can supply its
  // own.
  fileSystem.playTempFolder = true;
  for (const JoinCase& c : cases) {
    fileSystem.tempFolder = c.folder;
    ValueText path;
    ASSERT_TRUE(MakeTempPath("DLL_{A}.ini", path)) << c.folder;
    EXPECT_THAT(std::string(path.c_str()), Eq(c.path)) << c.folder;
  }
}

TEST(StagedFile, PathInTheRealTemporaryFolder) {
  TestSession session(kInstallerPackage);
  ValueText name;
  GetStagedFileName(session.Handle(), name);
  ValueText path;
  ASSERT_TRUE(MakeTempPath(name.c_str(), path));
  // No probe is active, so the real folder is used. Plain concatenation matches only because
  // TempFolder() ends in a backslash.
  EXPECT_THAT(std::string(path.c_str()), Eq(TempFolder() + kStagedName));
}

TEST(StagedFile, NoTemporaryFolderLeavesThePathAsItWas) {
  FileSystemProbe fileSystem;
  fileSystem.playTempFolder = true;
  fileSystem.tempFolderAnswer = 0;
  fileSystem.tempFolder = "";  // the played system answers 0: no folder
  ValueText path;
  EXPECT_FALSE(MakeTempPath("DLL_{A}.ini", path));
  EXPECT_TRUE(path.Empty());

  // A folder longer than the buffer: the system answers the size it would need.
  fileSystem.tempFolder = "C:\\" + std::string(300, 'f') + "\\";
  // A preset value tells a path left alone from one that was cleared, which the empty path above
  // cannot show.
  ValueText kept("kept");
  EXPECT_FALSE(MakeTempPath("DLL_{A}.ini", kept));
  EXPECT_THAT(std::string(kept.c_str()), Eq("kept"));
}

TEST(StagedFile, PathThatWouldNotFitIsRefusedNotCut) {
  FileSystemProbe fileSystem;
  fileSystem.playTempFolder = true;
  const std::string name = "DLL_{A}.ini";  // 11 characters
  // Folder, backslash and name make exactly 259 characters: it fits.
  std::string folder = "C:\\" + std::string(259 - 11 - 1 - 3, 'f');
  // The folder has 3 + 244 = 247 characters; the backslash makes 248 and the 11 of the name make
  // 259. The trailing backslash added here is the one that joins them, so it is not counted twice.
  fileSystem.tempFolder = folder + "\\";
  ValueText path("kept");
  ASSERT_TRUE(MakeTempPath(name.c_str(), path));
  EXPECT_THAT(std::string(path.c_str()), Eq(folder + "\\" + name));
  EXPECT_THAT(path.Length(), Eq(259u));

  // One character more does not.
  fileSystem.tempFolder = folder + "g\\";
  // Now 248 + 1 + 11 = 260, one over the limit. A cut path would name a different file, so the
  // call answers false and leaves the caller's text as it was.
  ValueText refused("kept");
  EXPECT_FALSE(MakeTempPath(name.c_str(), refused));
  EXPECT_THAT(std::string(refused.c_str()), Eq("kept"));
}

}  // namespace
