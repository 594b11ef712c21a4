#include <windows.h>
#include <msi.h>

#include <cstdio>
#include <string>

#include <gmock/gmock.h>

#include "support/TestFiles.h"

namespace {

// Each test program gets a temporary folder of its own, so that programs running side by
// side never see each other's copies when they check what an action left behind. The
// module, and installers started from here, find it through TMP and TEMP.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() {
    char parent[MAX_PATH + 1] = "";
    GetTempPathA(sizeof parent, parent);
    char name[MAX_PATH + 1];
    std::snprintf(name, sizeof name, "%szelk-test-%lu", parent, GetCurrentProcessId());
    CreateDirectoryA(name, nullptr);
    path_ = name;
    SetEnvironmentVariableA("TMP", path_.c_str());
    SetEnvironmentVariableA("TEMP", path_.c_str());
  }
  ~OwnTemporaryFolder() {
    for (const std::string& file : ListFiles(path_)) DeleteFileA((path_ + "\\" + file).c_str());
    RemoveDirectoryA(path_.c_str());
  }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  OwnTemporaryFolder temporaryFolder;
  // No installer UI in test processes: sessions are opened and driven by the tests.
  MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
