// What Zelk's code sees of a session while zelk-run plays a run from the installation script.
#include <gmock/gmock.h>

#include <string>

#include "base/InstallerApi.h"
#include "run/ScriptSession.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;

struct Read {
  UINT answer;
  std::string text;
  DWORD size;
};

Read ReadProperty(MSIHANDLE session, const char* name, DWORD capacity = 64) {
  char buffer[64] = "unchanged";
  DWORD size = capacity;
  UINT answer = Installer().GetProperty(session, name, buffer, &size);
  return {answer, buffer, size};
}

TEST(ScriptSession, HandsOnlyTheScriptPropertiesAndNoDatabase) {
  TestSession session("front.msi");
  ASSERT_THAT(session.Property("SIX"), Eq("6"));
  const std::string productCode = session.Property("ProductCode");
  {
    ScriptSession script("data for the script");
    EXPECT_THAT(Installer().GetMode(session.Handle(), MSIRUNMODE_SCHEDULED), Eq(TRUE));
    EXPECT_THAT(Installer().GetActiveDatabase(session.Handle()), Eq(0u));

    Read six = ReadProperty(session.Handle(), "SIX");
    EXPECT_THAT(six.answer, Eq(static_cast<UINT>(ERROR_SUCCESS)));
    EXPECT_THAT(six.text, Eq(""));
    EXPECT_THAT(ReadProperty(session.Handle(), "ProductCode").text, Eq(productCode));
    Read data = ReadProperty(session.Handle(), "CustomActionData");
    EXPECT_THAT(data.text, Eq("data for the script"));
    EXPECT_THAT(data.size, Eq(19u));

    // Too small a buffer: what fits, the length needed, ERROR_MORE_DATA; as the installer answers.
    Read cut = ReadProperty(session.Handle(), "CustomActionData", 5);
    EXPECT_THAT(cut.answer, Eq(static_cast<UINT>(ERROR_MORE_DATA)));
    EXPECT_THAT(cut.text, Eq("data"));
    EXPECT_THAT(cut.size, Eq(19u));
    Read none = ReadProperty(session.Handle(), "SIX", 0);
    EXPECT_THAT(none.answer, Eq(static_cast<UINT>(ERROR_MORE_DATA)));
  }
  // Gone with the object: the open package again.
  EXPECT_THAT(Installer().GetMode(session.Handle(), MSIRUNMODE_SCHEDULED), Eq(FALSE));
  EXPECT_THAT(ReadProperty(session.Handle(), "SIX").text, Eq("6"));
  OwnedMsiHandle database(Installer().GetActiveDatabase(session.Handle()));
  EXPECT_THAT(database.Get(), testing::Ne(0u));
}

}  // namespace
