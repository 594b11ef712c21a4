// Start-up on description files written to attack the queries and paths it builds: section
// names that look like query text match no CustomAction row, Module values that name other
// folders, drives or devices still give copies in the temporary folder, and a file key that
// looks like query text is only unknown.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ActionRunner.h"
#include "front/Dispatcher.h"
#include "stage/Startup.h"
#include "support/ForwardingInstaller.h"
#include "support/HandoverRecordText.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"

namespace {

using testing::ElementsAre;
using testing::Eq;
using testing::Gt;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::StartsWith;

std::string CustomActionsOf(const std::string& target) {
  return "SELECT * FROM `CustomAction` WHERE `Target`= '" + target + "'";
}

bool IsDebuggerSettingsCopy(const std::string& name) {
  return name.size() > 6 && (name.compare(0, 2, "vn") == 0 || name.compare(0, 2, "VN") == 0);
}

const char* const kInjectedSections[] = {
    "DLL1' OR `Target`<>'x",        "x' OR `Type`>0 OR `Target`='x", "DLL10'--", "DLL10; DROP TABLE `CustomAction` --",
    "SELECT * FROM `CustomAction`",
};

struct EscapeCase {
  const char* section;
  const char* copyName;  // in the temporary folder; null: a unique name
};

const EscapeCase kEscapes[] = {
    {"DLL10", "escape10.dll"}, {"DLL11", "escape11.dll"}, {"DLL12", "escape12.dll"}, {"DLL13", "escape13.dll"},
    {"DLL14", "escape14.dll"}, {"DLL15", "escape15.dll"}, {"DLL16", "escape16.dll"}, {"DLL17", "escape17.dll"},
    {"DLL18", nullptr},        {"DLL19", nullptr},        {"DLL20", "escape20.dll"},
};

// Where the Module values would have put their copies, had they been used as paths.
std::vector<std::string> PlacesOutsideTheTemporaryFolder() {
  std::string temp = TempFolder();
  std::string parent = temp.substr(0, temp.rfind('\\', temp.size() - 2) + 1);
  std::vector<std::string> places = {parent, "C:\\", "Z:\\tmp\\", FixturePath("")};
  char current[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof current, current);
  places.push_back(std::string(current) + "\\");
  return places;
}

TEST(HostileStartup, CopiesStayInTheTemporaryFolderAndQueryTextMatchesNothing) {
  ActionRunner runner;
  const std::string staged = StagedFileFixture::PathFor(runner.Session());
  // Pasted into the query text, two of the names would pick in-script rows.
  ASSERT_THAT(CountRows(runner.Session(), CustomActionsOf(kInjectedSections[0])), Gt(1));
  ASSERT_THAT(CountRows(runner.Session(), CustomActionsOf(kInjectedSections[1])), Gt(1));
  const int customActions = CountRows(runner.Session(), "SELECT * FROM `CustomAction`");

  ASSERT_THAT(RunStartup(runner.Session()), Eq(0u));
  EXPECT_THAT(runner.TakeBoxTexts(), IsEmpty());

  for (const char* section : kInjectedSections)
    EXPECT_THAT(ReadProfileEntry(staged, section, "Source"), Eq("Binary, Arith")) << section;
  for (const EscapeCase& c : kEscapes) {
    std::string source = ReadProfileEntry(staged, c.section, "Source");
    if (c.copyName)
      EXPECT_THAT(source, Eq("BinaryDefered," + TempFolder() + c.copyName)) << c.section;
    else
      EXPECT_THAT(source, StartsWith("BinaryDefered," + TempFolder() + "_vn")) << c.section;
    std::string copy = source.substr(source.find(',') + 1);
    EXPECT_THAT(ReadFileBytes(copy), Eq(ReadFileBytes(ModulePath("zelk_arith.dll")))) << c.section;
  }
  for (const std::string& place : PlacesOutsideTheTemporaryFolder()) {
    EXPECT_THAT(ListFiles(place, "escape*"), IsEmpty()) << place;
    EXPECT_THAT(ListFiles(place, "injected*"), IsEmpty()) << place;
  }
  EXPECT_THAT(ListFiles(TempFolder(), "injected*"), IsEmpty());

  // The actions run from the installation script on their copies.
  {
    ForwardingInstaller installer;
    installer.scheduled = true;
    installer.noDatabase = true;
    for (const EscapeCase& c : kEscapes) {
      const std::string action = std::string("InScript") + (c.section + 3);
      EXPECT_THAT(DispatchInScript(runner.Session(), c.section, action.c_str()), Eq(0u)) << c.section;
    }
  }
  EXPECT_THAT(runner.TakeBoxTexts(), IsEmpty());
  EXPECT_THAT(CountRows(runner.Session(), "SELECT * FROM `CustomAction`"), Eq(customActions));

  EXPECT_THAT(RunCleanup(runner.Session()), Eq(0u));
  std::vector<std::string> left = runner.TempFilesBesideStaged();
  for (const std::string& name : left) DeleteFileA((TempFolder() + name).c_str());
  EXPECT_THAT(left, IsEmpty());
}

TEST(HostileStartup, FileKeyThatLooksLikeQueryTextIsUnknown) {
  ActionRunner runner("robustness-filekey.msi");
  const std::string key = "x'OR`File`<>'x";
  ASSERT_THAT(CountRows(runner.Session(), "SELECT `Component_` FROM `File` WHERE `File`= '" + key + "'"), Gt(0));
  const std::string staged = StagedFileFixture::PathFor(runner.Session());
  EXPECT_THAT(RunStartup(runner.Session()), Eq(1603u));
  EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre("File key '" + key + "' is invalid."));
  // The file keeps the package's own entries: no component was found for the key.
  EXPECT_THAT(ReadProfileEntry(staged, "FileComponent", key.c_str()), Eq(""));
  EXPECT_THAT(ReadProfileEntry(staged, "DLL1", "Source"), Eq("Installed, " + key));
  EXPECT_THAT(RunCleanup(runner.Session()), Eq(0u));
  EXPECT_FALSE(FileExists(staged));
}

// Runs clean-up and answers what it left in the temporary folder besides the session's own
// files, removing that too.
std::vector<std::string> CleanUp(ActionRunner& runner) {
  EXPECT_THAT(RunCleanup(runner.Session()), Eq(0u));
  std::vector<std::string> left = runner.TempFilesBesideStaged();
  for (const std::string& name : left) DeleteFileA((TempFolder() + name).c_str());
  EXPECT_FALSE(FileExists(StagedFileFixture::PathFor(runner.Session())));
  return left;
}

// Start-up's edit keeps a UTF-16 file UTF-16 when it adds its entries, and the
// actions read the result.
TEST(HostileStartup, AUtf16DescriptionIsStagedAndRead) {
  ActionRunner runner("robustness-utf16le.msi");
  const std::string staged = StagedFileFixture::PathFor(runner.Session());
  ASSERT_THAT(RunStartup(runner.Session()), Eq(0u));
  EXPECT_THAT(ReadFileBytes(staged).substr(0, 2), Eq("\xFF\xFE"));
  EXPECT_THAT(ReadProfileEntry(staged, "ProductCode", "ProductCode"), Eq("{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A021}"));
  EXPECT_THAT(ReadProfileEntry(staged, "DLL10", "Source"), Eq("BinaryDefered," + TempFolder() + "utf16copy.dll"));

  EXPECT_THAT(DispatchAction(runner.Session(), "DLL1"), Eq(0u));
  EXPECT_THAT(runner.session.Property("UTFLENGTH"), Eq("7"));
  EXPECT_THAT(DispatchAction(runner.Session(), "DLL10"), Eq(0u));
  EXPECT_THAT(runner.TakeBoxTexts(), IsEmpty());
  EXPECT_THAT(CleanUp(runner), IsEmpty());
}

// A big-endian UTF-16 file is decoded as little-endian, and garbage holds no section: start-up
// finds nothing to copy and succeeds; the action finds no description.
TEST(HostileStartup, BigEndianAndGarbageDescriptionsDescribeNothing) {
  for (const char* package : {"robustness-utf16be.msi", "robustness-garbage.msi"}) {
    ActionRunner runner(package);
    EXPECT_THAT(RunStartup(runner.Session()), Eq(0u)) << package;
    // The package has no debugger settings row: start-up makes no settings copy.
    EXPECT_THAT(runner.TempFilesBesideStaged(), IsEmpty()) << package;
    EXPECT_THAT(DispatchAction(runner.Session(), "DLL1"), Eq(1603u)) << package;
    EXPECT_THAT(DispatchAction(runner.Session(), "DLL10"), Eq(1603u)) << package;
    EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre("Unknown source ''.", "Unknown source ''.")) << package;
    EXPECT_THAT(CleanUp(runner), IsEmpty()) << package;
  }
}

// DLL0 .. DLL1000 between three megabytes of other sections: start-up copies the modules of
// the eleven in-script targets, and the exports of both ends and between find their own.
TEST(HostileStartup, ADescriptionOfAThousandAndOneSectionsAndSeveralMegabytes) {
  ActionRunner runner("robustness-large.msi");
  const std::string staged = StagedFileFixture::PathFor(runner.Session());
  auto start = std::chrono::steady_clock::now();
  ASSERT_THAT(RunStartup(runner.Session()), Eq(0u));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("start-up on a %.1f MB description of %d sections: %.2f s\n", ReadFileBytes(staged).size() / 1048576.0,
              41001, seconds);
  for (int n = 10; n <= 20; ++n)
    EXPECT_THAT(ReadProfileEntry(staged, ("DLL" + std::to_string(n)).c_str(), "Source"),
                Eq("BinaryDefered," + TempFolder() + "large" + std::to_string(n) + ".dll"))
        << n;
  EXPECT_THAT(ReadProfileEntry(staged, "DLL21", "Source"), Eq("Binary, Arith"));
  // The eleven copies; the package has no debugger settings row, and start-up makes no copy of it.
  EXPECT_THAT(runner.TempFilesBesideStaged().size(), Eq(11u));

  for (int n : {0, 1, 9, 10, 20, 21, 500, 999, 1000}) {
    std::string section = "DLL" + std::to_string(n);
    EXPECT_THAT(DispatchAction(runner.Session(), section.c_str()), Eq(0u)) << section;
    EXPECT_THAT(runner.session.Property(("ECHO" + std::to_string(n)).c_str()), Eq(std::to_string(n * 7 + 3)))
        << section;
  }
  EXPECT_THAT(runner.TakeBoxTexts(), IsEmpty());
  EXPECT_THAT(CleanUp(runner), IsEmpty());
}

}  // namespace
