// FailWhen and FailMessage on a real session: the installer evaluates the condition and
// formats the message, which goes out as its error message with hidden values masked; each
// asks the installer only when its key is there, and an action of the installation script
// refuses either.
#include <string>

#include <gmock/gmock.h>

#include "base/ActionLog.h"
#include "call/CallSession.h"
#include "call/FailCheck.h"
#include "support/CountingInstaller.h"
#include "support/ForwardingInstaller.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

using FailChecks = CallSessionTest;

TEST_F(FailChecks, TheInstallerEvaluatesTheConditionOverThePropertiesAsTheyStand) {
  SetProperty("FREEMIB", "419");
  SetProperty("NAME", "Zelk");
  const struct {
    const char* condition;
    bool holds;
  } cases[] = {
      {"FREEMIB < 500", true},
      {"FREEMIB < 400", false},
      {"FREEMIB < 500 AND NOT NAME", false},
      {"NAME ~= \"ZELK\"", true},  // ~ compares without regard to letter case
      {"NAME = \"ZELK\"", false},
      {"MISSING", false},  // an empty property
      {"", false},         // no key: the installer is not asked
      {"   ", false},      // blank: a condition of nothing
  };
  for (const auto& c : cases) {
    ActionLog log(Handle(), "DLL1");
    const FailCheck check(Handle(), c.condition, "", false);
    EXPECT_EQ(check.ConditionHolds(), c.holds) << c.condition;
  }
}

TEST_F(FailChecks, AConditionTheInstallerCannotEvaluateFailsNamingIt) {
  for (const char* condition : {"FREEMIB <", "(FREEMIB < 5", "FREEMIB <> < 5", "\"open"}) {
    ActionLog log(Handle(), "DLL1");
    const FailCheck check(Handle(), condition, "", false);
    CZelkException failure = RaisedFailure([&] { check.ConditionHolds(); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << condition;
    EXPECT_STREQ(failure.text.c_str(), condition);
  }
}

// Before anything is called: the action of the script could not read what either key names.
TEST_F(FailChecks, AnActionOfTheInstallationScriptRefusesEitherKey) {
  const struct {
    const char* condition;
    const char* message;
    const char* refused;
  } cases[] = {{"X > 1", "", "FailWhen"}, {"", "Stop.", "FailMessage"}, {"X > 1", "Stop.", "FailWhen"}};
  for (const auto& c : cases) {
    CZelkException failure = RaisedFailure([&] { FailCheck(Handle(), c.condition, c.message, true); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << c.refused;
    EXPECT_STREQ(failure.text.c_str(), c.refused);
  }
  CountingInstaller counter;
  const FailCheck none(Handle(), "", "", true);
  EXPECT_FALSE(none.ConditionHolds());
  none.SendMessage();
  EXPECT_THAT(counter.calls, IsEmpty());
}

// The installer formats [NAME]s, after the hidden ones gave way to the mask: also where an
// unclosed bracket stands before one, and a reference whose name another gives; what the
// values hold prints as it stands, brackets and all.
TEST_F(FailChecks, TheMessageIsFormattedByTheInstallerWithHiddenValuesMasked) {
  SetProperty("MsiHiddenProperties", "PIN;OTHER");
  SetProperty("PIN", "4711");
  SetProperty("FREEMIB", "419");
  SetProperty("WHICH", "PIN");
  SetProperty("BRACKETS", "[PIN] {x}");
  ForwardingInstaller installer;
  {
    ActionLog log(Handle(), "DLL1");
    FailCheck(Handle(), "", "Only [FREEMIB] MiB; PIN [PIN], [[WHICH]], [BRACKETS], [\\[][PIN]", false).SendMessage();
    // Wine leaves a text with an unclosed bracket as it stands; the installer of Windows may not.
    FailCheck(Handle(), "", "Unclosed [ [PIN]", false).SendMessage();
  }
  const std::string shown = "Only 419 MiB; PIN **********, **********, [PIN] {x}, [**********";
  EXPECT_THAT(installer.errorMessages, ElementsAre(shown, "Unclosed [ **********"));
  EXPECT_THAT(installer.errorTypes,
              ElementsAre(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR));
  EXPECT_THAT(installer.infoMessages, Contains("DLL1: FailMessage: " + shown));
}

// A value longer than the first buffer is formatted whole: the installer is asked again with
// the size it gave.
TEST_F(FailChecks, ALongMessageIsShownWhole) {
  const std::string long_value(3000, 'x');
  SetProperty("LONGVALUE", long_value);
  ForwardingInstaller installer;
  CountingInstaller counter;
  {
    ActionLog log(Handle(), "DLL1");
    FailCheck(Handle(), "", "<[LONGVALUE]>", false).SendMessage();
  }
  EXPECT_THAT(installer.errorMessages, ElementsAre("<" + long_value + ">"));
  EXPECT_EQ(counter.calls["FormatRecord"], 2);
  EXPECT_EQ(counter.calls["ProcessMessage ERROR"], 1);
}

}  // namespace
