#include <windows.h>
#include <msi.h>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
  // No installer UI in test processes: sessions are opened and driven by the tests.
  MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
