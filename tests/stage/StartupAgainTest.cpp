// A start-up sequenced once more in the session: it gives the in-script actions their records
// anew with what their properties hold now, and nothing else; and what start-up keeps for it.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/ModuleState.h"
#include "stage/HandoverRecord.h"
#include "stage/SessionDescription.h"
#include "stage/Startup.h"
#include "stage/StartupState.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/ServedDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::Each;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

HandoverRecord RecordOf(const TestSession& session, const char* action) {
  HandoverRecord record;
  EXPECT_THAT(ParseHandoverRecord(session.Property(action), record), Eq(HandoverParse::Valid)) << action;
  return record;
}

// DLL3 is the target of DeferredThree and DeferredThreeAgain, DLL6 of DeferredSix, all in-script.
const std::string kDescription =
    "[DLL3]\r\nModule=front_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Sum2\r\n"
    "[DLL6]\r\nSource=Local\r\nModule=kernel32.dll\r\nFunc=GetTickCount\r\n";

class StartupAgain : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override {
    RunCleanup(session.Handle());
    ResetSilentForTests();
  }

  // The first start-up of the session, on a fresh session: nothing before it.
  void FirstStartup() {
    ServedDescription served(kDescription);
    ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  }
  std::vector<std::string> StartupOnceMore() {
    ForwardingInstaller installer;
    EXPECT_THAT(RunStartup(session.Handle()), Eq(0u));
    return installer.infoMessages;
  }

  TestSession session{"front.msi"};
  RecordingWindowing windowing;
};

TEST_F(StartupAgain, GivesTheRecordsTheValuesSetSinceAndCopiesNothing) {
  FirstStartup();
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::string stagedBytes = ReadFileBytes(staged);
  const std::vector<std::string> files = ListFiles(TempFolder());
  const HandoverRecord first = RecordOf(session, "DeferredThree");
  const std::string untouched = session.Property("DeferredThreeAgain");
  // What an action of the installation sets the properties to after the first start-up: a
  // set-property action, a Zelk action writing a result back (any text, a record's tag too).
  session.SetProperty("DeferredThree", "made after start-up");
  session.SetProperty("DeferredSix", "ZelkHandover2|x");

  const std::vector<std::string> log = StartupOnceMore();
  const HandoverRecord three = RecordOf(session, "DeferredThree");
  EXPECT_TRUE(three.hasPackageData);
  EXPECT_THAT(three.packageData, Eq("made after start-up"));
  // Start-up's own description and module digest, as the first start-up made them.
  EXPECT_THAT(three.description, Eq(first.description));
  EXPECT_THAT(three.moduleDigest, Eq(first.moduleDigest));
  EXPECT_THAT(RecordOf(session, "DeferredSix").packageData, Eq("ZelkHandover2|x"));
  EXPECT_THAT(session.Property("DeferredThreeAgain"), Eq(untouched));

  EXPECT_THAT(log, Contains("ZelkStartup: DLL3: refreshed the record of in-script action DeferredThree: it carries "
                            "the value of property DeferredThree as CustomActionData (set by an action of this "
                            "installation after the last start-up)"));
  EXPECT_THAT(log, Contains("ZelkStartup: DLL3: the record of in-script action DeferredThreeAgain is unchanged"));
  EXPECT_THAT(log, Contains(HasSubstr("DLL6: refreshed the record of in-script action DeferredSix")));
  // Nothing that an action of the installation set is taken for a value from outside; nothing
  // is staged, copied or written again.
  EXPECT_THAT(log, Each(Not(HasSubstr("does not give it"))));
  EXPECT_THAT(log, Each(Not(HasSubstr("copied ahead"))));
  EXPECT_THAT(log, Each(Not(HasSubstr("copied Binary row"))));
  EXPECT_THAT(ReadFileBytes(staged), Eq(stagedBytes));
  EXPECT_THAT(ListFiles(TempFolder()), Eq(files));

  // A third start-up finds the second's records as it left them.
  const std::string second = session.Property("DeferredThree");
  const std::vector<std::string> again = StartupOnceMore();
  EXPECT_THAT(session.Property("DeferredThree"), Eq(second));
  EXPECT_THAT(again, Contains("ZelkStartup: DLL3: the record of in-script action DeferredThree is unchanged"));
  EXPECT_THAT(windowing.boxes, IsEmpty());
}

// After clean-up the session starts again from nothing: a start-up then is a first one, which
// stages anew and takes a value it finds in an action's property for one from outside.
TEST_F(StartupAgain, AfterCleanupStartupIsAFirstOneAgain) {
  FirstStartup();
  ASSERT_THAT(RunCleanup(session.Handle()), Eq(0u));
  EXPECT_THAT(session.Property(kSessionDescriptionProperty), Eq(CleanedUpMark()));
  EXPECT_THAT(session.Property(kStartupStateProperty), Eq(""));
  session.SetProperty("DeferredThree", "left in the property");
  ServedDescription served(kDescription);
  ASSERT_THAT(RunStartup(session.Handle()), Eq(0u));
  EXPECT_THAT(served.infoMessages, Contains(HasSubstr("ZelkStartup: staged description file")));
  EXPECT_THAT(served.infoMessages,
              Contains("ZelkStartup: DLL3: property DeferredThree has a value that the package does not give it (from "
                       "the command line?): the hand-over record replaces it"));
  EXPECT_FALSE(RecordOf(session, "DeferredThree").hasPackageData);
}

TEST(StartupState, ReadsBackWhatItWrote) {
  StartupState state;
  state.startupsRun = 2;
  state.records.push_back({"DeferredThree",
                           "DLL3",
                           DataOrigin::kSetPropertyAction,
                           "SetThree",
                           {std::string(64, 'a'), false, "", "[DLL3]\r\nFunc=F\r\n"}});
  // Names and descriptions may hold the separators.
  state.records.push_back({"A|B", "DLL|4", DataOrigin::kSetInInstallation, "", {"", false, "", "[DLL4]\r\nX=1|2\r\n"}});
  state.records.push_back({"Row", "DLL5", DataOrigin::kPropertyRow, "", {"", false, "", "[DLL5]\r\n"}});
  StartupState read;
  ASSERT_TRUE(ParseStartupState(FormatStartupState(state), read)) << FormatStartupState(state);
  EXPECT_THAT(read.startupsRun, Eq(2u));
  ASSERT_THAT(read.records.size(), Eq(3u));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_THAT(read.records[i].action, Eq(state.records[i].action));
    EXPECT_THAT(read.records[i].section, Eq(state.records[i].section));
    EXPECT_THAT(read.records[i].origin, Eq(state.records[i].origin));
    EXPECT_THAT(read.records[i].originAction, Eq(state.records[i].originAction));
    EXPECT_THAT(FormatHandoverRecord(read.records[i].record), Eq(FormatHandoverRecord(state.records[i].record)));
  }
}

TEST(StartupState, RefusesAnythingButAWholeState) {
  StartupState state;
  state.startupsRun = 1;
  state.records.push_back({"DeferredThree", "DLL3", DataOrigin::kNone, "", {"", false, "", "[DLL3]\r\n"}});
  const std::string whole = FormatStartupState(state);
  const std::string cases[] = {
      "",
      "ZelkStartupState1|",
      whole.substr(0, whole.size() - 1),  // the record cut short
      whole + "x",                        // more than it says
      "zelkstartupstate1|" + whole.substr(18),
      "ZelkStartupState1|1|1|2|1|13|DeferredThree",  // counts that do not fit the fields
      "ZelkStartupState1|-1|0|",
  };
  for (const std::string& text : cases) {
    StartupState read;
    EXPECT_FALSE(ParseStartupState(text, read)) << text;
  }
  std::string badOrigin = whole;
  badOrigin.replace(badOrigin.find("4|none"), 6, "4|nope");
  StartupState read;
  EXPECT_FALSE(ParseStartupState(badOrigin, read));
}

}  // namespace
