// Failure messages as a user sees them: real windows on a (virtual) display, shown by the
// custom-action process of a real installation, read and answered from here.
#include <gmock/gmock.h>

#include "ExpectedFailures.h"
#include "PackageRun.h"
#include "support/DialogBoxes.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

constexpr DWORD kInstallFailure = 1603;
constexpr const char* kCaption = "Varnel DLL Custom Action";

// Runs the installation to its end, answering every dialog box with OK; the boxes in the
// order they appeared.
std::vector<ShownBox> InstallAnsweringBoxes(PackageRun& run, DWORD& exitCode, const char* userInterface = "/qn") {
  std::vector<ShownBox> boxes;
  run.Start("", userInterface);
  DWORD deadline = GetTickCount() + 120000;
  while (run.Running() && GetTickCount() < deadline) {
    HWND box = FindVisibleDialog(false);
    if (!box) {
      Sleep(20);
      continue;
    }
    boxes.push_back(ReadDialog(box));
    AnswerDialog(box, IDOK);
  }
  exitCode = run.Wait(5000);
  return boxes;
}

std::vector<std::string> Texts(const std::vector<ShownBox>& boxes) {
  std::vector<std::string> texts;
  for (const ShownBox& box : boxes) texts.push_back(box.text);
  return texts;
}

std::vector<std::string> Messages(const std::vector<std::pair<std::string, std::string>>& failures) {
  std::vector<std::string> texts;
  for (const auto& failure : failures) texts.push_back(failure.second);
  return texts;
}

class MessageBoxes : public testing::Test {
 protected:
  void SetUp() override {
    // Without a display the box would not appear at all (MessageBoxA answers at once).
    char display[256] = "";
    if (!GetEnvironmentVariableA("DISPLAY", display, sizeof display)) GTEST_SKIP() << "no DISPLAY";
  }
};

TEST_F(MessageBoxes, FailingActionShowsOneWarningBoxWithItsMessage) {
  PackageRun run("e2e_box_unknown_source.msi");
  DWORD exitCode = 0;
  auto boxes = InstallAnsweringBoxes(run, exitCode);
  EXPECT_EQ(exitCode, kInstallFailure);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, kCaption);
  EXPECT_EQ(boxes[0].text, "Unknown source 'Foo'.");
  EXPECT_TRUE(boxes[0].HasButton(IDOK));
  EXPECT_FALSE(boxes[0].HasButton(IDCANCEL)) << "one OK button only";
}

// FailMessage is the installer's own message: with a user interface it shows it as a box (in a
// quiet installation it writes it to the log), and Zelk shows none of its own.
TEST_F(MessageBoxes, AFailMessageIsTheInstallersBoxInAUserInterface) {
  PackageRun run("e2e_box_fail_message.msi");
  DWORD exitCode = 0;
  auto boxes = InstallAnsweringBoxes(run, exitCode, "/qb");
  EXPECT_EQ(exitCode, kInstallFailure);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, "Zelk e2e box_fail_message stops: 7 is more than 5.");
  EXPECT_NE(boxes[0].caption, kCaption);
  EXPECT_TRUE(boxes[0].HasButton(IDOK));
  for (const ShownBox& box : boxes) EXPECT_NE(box.caption, kCaption) << box.text;
}

TEST_F(MessageBoxes, SilentActionFailsWithoutAWindow) {
  PackageRun run("e2e_box_silent.msi");
  DWORD exitCode = 0;
  EXPECT_THAT(Texts(InstallAnsweringBoxes(run, exitCode)), IsEmpty());
  EXPECT_EQ(exitCode, kInstallFailure);
}

// The installer loads Zelk.dll afresh for every action (Wine's msi unloads it after each),
// so a silent action earlier in the installation does not silence a later one.
TEST_F(MessageBoxes, SilentEntryOfAnEarlierActionDoesNotSilenceTheNextUnderTheInstaller) {
  PackageRun run("e2e_box_silent_carry.msi");
  DWORD exitCode = 0;
  EXPECT_THAT(Texts(InstallAnsweringBoxes(run, exitCode)), ElementsAre("Unknown source 'Foo'."));
  EXPECT_EQ(exitCode, kInstallFailure);
  ASSERT_EQ(run.Journal().size(), 1u) << "the silent action ran and succeeded";
}

TEST_F(MessageBoxes, StartupFailuresShowTheirMessages) {
  struct Case {
    const char* package;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      // Start-up's failure is ignored by this package; the action then fails on the same key.
      {"e2e_startup_bad_key.msi", {"File key 'NoSuchKey' is invalid.", "File key 'NoSuchKey' is invalid."}},
      {"e2e_startup_no_ini.msi", {"Failed to extract file 'Dll_.ini' from the binary table."}},
  };
  for (const Case& c : cases) {
    PackageRun run(c.package);
    DWORD exitCode = 0;
    auto boxes = InstallAnsweringBoxes(run, exitCode);
    EXPECT_THAT(Texts(boxes), ElementsAreArray(c.texts)) << c.package;
    for (const ShownBox& box : boxes) EXPECT_EQ(box.caption, kCaption) << c.package;
    EXPECT_EQ(exitCode, kInstallFailure) << c.package;
  }
}

TEST_F(MessageBoxes, EveryFailureKindShowsItsMessage) {
  struct Case {
    const char* package;
    std::vector<std::string> texts;
    const char* afterwards;  // the property the last, working action sets
  };
  const Case cases[] = {
      {"e2e_description_failures.msi", Messages(DescriptionFailures()), "AFTERFAILURES"},
      {"e2e_callee_failures.msi", Messages(CalleeFailures()), "AFTERFAULTS"},
  };
  for (const Case& c : cases) {
    PackageRun run(c.package);
    DWORD exitCode = 0;
    auto boxes = InstallAnsweringBoxes(run, exitCode);
    EXPECT_THAT(Texts(boxes), ElementsAreArray(c.texts)) << c.package;
    for (const ShownBox& box : boxes) EXPECT_EQ(box.caption, kCaption) << c.package;
    EXPECT_EQ(exitCode, 0u) << c.package;  // every failing action is marked to be ignored
    EXPECT_NE(run.Properties()[c.afterwards], "") << c.package;
  }
}

}  // namespace
