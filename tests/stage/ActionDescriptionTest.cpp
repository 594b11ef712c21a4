// Which description an action reads: an action of the installation script only its
// hand-over record's, whatever the session and the temporary folder hold; an immediate one
// start-up's copy in the session before the staged file. Each description here names its
// source in its Func entry, and the log says where the action's section was looked for.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/ZelkException.h"
#include "stage/ActionDescription.h"
#include "stage/HandoverCheck.h"
#include "stage/SessionDescription.h"
#include "support/ForwardingInstaller.h"
#include "support/HandoverRecordText.h"
#include "support/StagedFileFixture.h"
#include "support/TestSession.h"

namespace {

using testing::ElementsAreArray;

std::string DescriptionFrom(const char* source) { return std::string("[DLL1]\r\nFunc=") + source + "\r\n"; }

TEST(ActionDescription, ComesFromWhereTheActionCanTrustIt) {
  TestSession session{"front.msi"};
  const std::string staged = StagedFileFixture::PathFor(session.Handle());
  const std::string unreadable = " (the file cannot be read: every entry is empty)";
  struct Case {
    const char* name;
    bool inScript;
    bool sessionCopy;  // start-up's description in the session
    bool stagedFile;   // the staged file in the temporary folder
    const char* section;
    const char* func;  // what the section's Func entry reads
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"in script: the record, never the session's copy", true, true, true, "DLL1", "record", {}},
      {"in script without a section",
       true,
       true,
       true,
       "DLL2",
       "",
       {"DLL1: no section [DLL2] in the description of the hand-over record"}},
      {"immediate: the session's copy before the staged file",
       false,
       true,
       true,
       "DLL1",
       "session",
       {"DLL1: section DLL1 of start-up's description in the session"}},
      {"immediate without a section: the staged file's name is said",
       false,
       true,
       true,
       "DLL2",
       "",
       {"DLL1: section DLL2 of start-up's description in the session", "DLL1: no section [DLL2] in " + staged}},
      {"immediate without the session's copy: the staged file",
       false,
       false,
       true,
       "DLL1",
       "staged",
       {"DLL1: section DLL1 of " + staged}},
      {"immediate with neither",
       false,
       false,
       false,
       "DLL1",
       "",
       {"DLL1: section DLL1 of " + staged + unreadable, "DLL1: no section [DLL1] in " + staged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForwardingInstaller installer;
    installer.scheduled = c.inScript;
    std::unique_ptr<StagedFileFixture> file;
    if (c.stagedFile) file = std::make_unique<StagedFileFixture>(session.Handle(), DescriptionFrom("staged"));
    session.SetProperty(kSessionDescriptionProperty,
                        c.sessionCopy ? FormatSessionDescription(DescriptionFrom("session")).c_str() : "");
    session.SetProperty("CustomActionData", HandoverRecordText(DescriptionFrom("record")).c_str());
    {
      ActionLog log(session.Handle(), "DLL1");
      HandoverCheck handover(session.Handle(), c.inScript);
      // What the hand-over check says is its own.
      ActionLog::Flush();
      installer.infoMessages.clear();
      SessionCopy kept(session.Handle());
      ActionDescription description(session.Handle(), handover, kept, c.section);
      EXPECT_THAT(description.Ini().Entry(c.section, "Func").c_str(), testing::StrEq(c.func));
    }
    EXPECT_THAT(installer.infoMessages, ElementsAreArray(c.log));
  }
  session.SetProperty(kSessionDescriptionProperty, "");
  session.SetProperty("CustomActionData", "");
}

// After clean-up an immediate action reads nothing: not the staged file, which clean-up may
// not have been able to delete and which anyone can write.
TEST(ActionDescription, AfterCleanupThereIsNone) {
  TestSession session{"front.msi"};
  StagedFileFixture file(session.Handle(), DescriptionFrom("staged"));
  session.SetProperty(kSessionDescriptionProperty, CleanedUpMark().c_str());
  ForwardingInstaller installer;
  {
    ActionLog log(session.Handle(), "DLL1");
    HandoverCheck handover(session.Handle(), false);
    try {
      SessionCopy kept(session.Handle());
      ActionDescription description(session.Handle(), handover, kept, "DLL1");
      ADD_FAILURE() << "an action after clean-up read " << description.Ini().Entry("DLL1", "Func").c_str();
    } catch (const CZelkException& failure) {
      EXPECT_THAT(failure.kind, testing::Eq(FAIL_AFTER_CLEANUP));
      EXPECT_THAT(failure.text.c_str(), testing::StrEq("ZelkCleanup has run: sequence DLL1 before ZelkCleanup"));
    }
  }
  EXPECT_THAT(installer.infoMessages,
              ElementsAreArray({"DLL1: ZelkCleanup has run in this session: start-up's description and copies are "
                                "gone, and the staged file is not read; sequence DLL1 before ZelkCleanup"}));
  session.SetProperty(kSessionDescriptionProperty, "");
}

}  // namespace
