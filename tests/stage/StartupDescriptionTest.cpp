#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/ModuleState.h"
#include "front/Dispatcher.h"
#include "stage/SessionDescription.h"
#include "stage/Startup.h"
#include "support/ForwardingInstaller.h"
#include "support/RecordingWindowing.h"
#include "support/ServedDescription.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

namespace {

using testing::Eq;
using testing::StartsWith;

const std::string kModule = FixturePath("zelk_front_module.dll");
const std::string kSum = "Func=Sum2\r\nReturn=[SUM], NUMBER\r\nArg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n";

// What one action does: its result, the messages it shows, what it writes back.
struct Outcome {
  UINT result = 0;
  std::vector<std::string> boxes;
  std::string sum;
  bool operator==(const Outcome& other) const {
    return result == other.result && boxes == other.boxes && sum == other.sum;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "result " << o.result << ", SUM '" << o.sum << "', boxes:";
  for (const std::string& box : o.boxes) out << " '" << box << "'";
  return out;
}

std::string Utf16Le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += c, bytes += '\0';
  return bytes;
}

struct DescriptionCase {
  const char* name;
  std::string description;  // as the author wrote it, in the package
  const char* section;      // the action to run
  bool inScript;            // run as from the installation script (no database)
  // The staged file as start-up must leave it for this action, written by hand (empty: the
  // description as it stands); "%COPY%" stands for the path of the module copy.
  std::string staged;
};

// Start-up changes exactly the entries it adds or rewrites: each action does after start-up
// what it does on the same description staged by hand.
class StartupDescription : public testing::Test {
 protected:
  void SetUp() override { ResetSilentForTests(); }
  void TearDown() override {
    ResetSilentForTests();
    for (const std::string& file : leftBehind) DeleteFileA(file.c_str());
  }

  Outcome RunAction(const char* section, bool inScript) {
    ResetSilentForTests();
    windowing.boxes.clear();
    session.SetProperty("SUM", "");
    ForwardingInstaller installer;
    installer.scheduled = inScript;
    installer.noDatabase = inScript;
    Outcome outcome;
    outcome.result = DispatchAction(session.Handle(), section);
    for (const auto& box : windowing.boxes) outcome.boxes.push_back(box.text);
    outcome.sum = session.Property("SUM");
    return outcome;
  }

  TestSession session{"front.msi"};
  RecordingWindowing windowing;
  std::vector<std::string> leftBehind;  // the debugger settings copies of runs that end before clean-up
};

TEST_F(StartupDescription, ActionsDoAfterStartupWhatTheyDoOnTheDescriptionStagedByHand) {
  const std::string copy = TempFolder() + "front_copy.dll";
  const std::string local = "Module=" + kModule + "\r\nSource=Local\r\n";
  const std::string repeated =
      "[DLL3]\r\nModule=front_copy.dll\r\nSource=Binary, FrontModule\r\nFunc=Zero\r\n"
      "[DLL4]\r\nSource=Local\r\n[dll3]\r\nModule=front_copy.dll\r\n";
  const DescriptionCase cases[] = {
      {"a blank after the equals sign of Silent: no silence", "[DLL1]\r\nSilent= Yes\r\nSource=Foo\r\n", "DLL1", false,
       ""},
      {"blanks inside the brackets: another section's name", "[ DLL2 ]\r\n" + local + kSum, "DLL2", false, ""},
      {"a blank after the equals sign of Source", "[DLL1]\r\nModule=" + kModule + "\r\nSource= Local\r\n" + kSum,
       "DLL1", false, ""},
      {"an empty header ends the section before it",
       "[DLL1]\r\n" + local + "Func=Sum2\r\nArg0=in, 3, NUMBER\r\nArg1=in, 4, NUMBER\r\n[]\r\nReturn=[SUM], NUMBER\r\n",
       "DLL1", false, ""},
      {"blank lines and comments", "\r\n; a note\r\n\r\n[DLL1]\r\n\r\n" + local + "\r\n" + kSum + "\r\n\r\n", "DLL1",
       false, ""},
      {"a repeated section: the in-script action finds the copy in the block it reads",
       repeated + "Source=Binary, FrontModule\r\n" + kSum, "DLL3", true,
       repeated + "Source=BinaryDefered,%COPY%\r\n" + kSum},
      {"UTF-16: a blank after the equals sign of Silent", Utf16Le("[DLL1]\r\nSilent= Yes\r\nSource=Foo\r\n"), "DLL1",
       false, ""},
      {"UTF-16: a repeated section", Utf16Le(repeated + "Source=Binary, FrontModule\r\n" + kSum), "DLL3", true,
       Utf16Le(repeated + "Source=BinaryDefered,%COPY%\r\n" + kSum)},
  };
  for (const DescriptionCase& c : cases) {
    // By hand: the staged file as start-up must leave it, with a copy made by hand.
    std::string staged = c.staged.empty() ? c.description : c.staged;
    const bool utf16 = staged.compare(0, 2, "\xFF\xFE") == 0;
    const std::string marker = utf16 ? Utf16Le("%COPY%").substr(2) : "%COPY%";
    const std::size_t at = staged.find(marker);
    if (at != std::string::npos) {
      staged.replace(at, marker.size(), utf16 ? Utf16Le(copy).substr(2) : copy);
      WriteFileBytes(copy, ReadFileBytes(kModule));
    }
    Outcome byHand;
    {
      // A session that start-up never ran in (clean-up of the case before marked this one).
      session.SetProperty(kSessionDescriptionProperty, "");
      StagedFileFixture file(session.Handle(), staged);
      byHand = RunAction(c.section, c.inScript);
    }
    DeleteFileA(copy.c_str());

    {
      ServedDescription served(c.description);
      ASSERT_THAT(RunStartup(session.Handle()), Eq(0u)) << c.name;
    }
    const std::string stagedPath = StagedFileFixture::PathFor(session.Handle());
    leftBehind.push_back(ReadProfileEntry(stagedPath, "MsiDebugger", "VNMsiDbgINI"));
    const std::string afterStartup = ReadFileBytes(stagedPath);
    EXPECT_THAT(RunAction(c.section, c.inScript), Eq(byHand)) << c.name;
    // What the author wrote stays byte for byte, in its encoding; start-up's own sections
    // come after it.
    if (c.staged.empty()) EXPECT_THAT(afterStartup, StartsWith(c.description)) << c.name;
    if (utf16) EXPECT_THAT(afterStartup.size() % 2, Eq(0u)) << c.name;
    EXPECT_THAT(afterStartup.substr(0, 2) == "\xFF\xFE", Eq(utf16)) << c.name;

    EXPECT_THAT(RunCleanup(session.Handle()), Eq(0u)) << c.name;
    EXPECT_FALSE(FileExists(copy)) << c.name << ": the copy stays behind";
    EXPECT_FALSE(FileExists(stagedPath)) << c.name;
  }
}

}  // namespace
