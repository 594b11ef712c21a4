// In-script actions against a second process of the installing user that changes the
// temporary folder after start-up: it rewrites the staged description file, swaps the
// module copy or deletes it. Each action must then fail (1603) and load nothing; the
// intruder module proves by its journal line that its code never ran. Files it plants
// beforehand are not reused, and a package that sets an action's property itself works as
// it did, unprotected.
#include <gmock/gmock.h>

#include <functional>
#include <sstream>
#include <string>

#include "PackageRun.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;
using testing::SizeIs;

namespace {

constexpr DWORD kInstallFailure = 1603;

// The two events through which the probe AwaitTest lets the test act after start-up.
class Rendezvous {
 public:
  Rendezvous() {
    static int count = 0;
    name_ = "zelk-tamper-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + "-ready").c_str());
    go_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + "-go").c_str());
  }
  ~Rendezvous() {
    Go();
    CloseHandle(ready_);
    CloseHandle(go_);
  }
  const std::string& Name() const { return name_; }
  bool WaitReady() { return WaitForSingleObject(ready_, 60000) == WAIT_OBJECT_0; }
  void Go() { SetEvent(go_); }

 private:
  std::string name_;
  HANDLE ready_;
  HANDLE go_;
};

std::string StagedPath(const PackageRun& run) { return run.TempFolder() + "DLL_" + run.ProductCode() + ".ini"; }

std::string CopyPath(const PackageRun& run) {
  std::string source = ParseIniText(ReadFileBytes(StagedPath(run)))["DLL0"]["Source"];
  const std::string kind = "BinaryDefered,";
  return source.rfind(kind, 0) == 0 ? source.substr(kind.size()) : std::string();
}

std::string Intruder() { return FixturePath("zelk_intruder.dll"); }

struct Tampering {
  const char* what;
  std::function<void(const PackageRun&)> act;
  const char* failingExport;
  const char* item;  // a part of the failure's message
};

// Installs e2e_tamper.msi while tamper acts between start-up and the script.
DWORD InstallTampered(PackageRun& run, const std::function<void(const PackageRun&)>& tamper) {
  Rendezvous rendezvous;
  run.Start("SYNC_NAME=" + rendezvous.Name());
  if (!rendezvous.WaitReady()) {
    ADD_FAILURE() << "the installation never reached the probe";
    return run.Wait();
  }
  tamper(run);
  rendezvous.Go();
  return run.Wait();
}

TEST(TamperedInScriptAction, NothingTheSecondProcessPutInPlaceIsLoaded) {
  const Tampering cases[] = {
      {"section rewritten to a Local module of its own",
       [](const PackageRun& run) {
         ASSERT_TRUE(WritePrivateProfileStringA("DLL0", "Source", "Local", StagedPath(run).c_str()));
         ASSERT_TRUE(WritePrivateProfileStringA("DLL0", "Module", Intruder().c_str(), StagedPath(run).c_str()));
       },
       "DLL0", "[DLL0] in "},
      {"Local module path rewritten",
       [](const PackageRun& run) {
         ASSERT_TRUE(WritePrivateProfileStringA("DLL1", "Module", Intruder().c_str(), StagedPath(run).c_str()));
       },
       "DLL1", "[DLL1] in "},
      {"module copy swapped",
       [](const PackageRun& run) {
         ASSERT_FALSE(CopyPath(run).empty());
         ASSERT_TRUE(CopyFileA(Intruder().c_str(), CopyPath(run).c_str(), FALSE));
       },
       "DLL0", "zelk_e2e.dll"},
      {"module copy deleted",
       [](const PackageRun& run) {
         ASSERT_FALSE(CopyPath(run).empty());
         ASSERT_TRUE(DeleteFileA(CopyPath(run).c_str()));
       },
       "DLL0", "zelk_e2e.dll"},
      {"staged file deleted",
       [](const PackageRun& run) { ASSERT_TRUE(DeleteFileA(StagedPath(run).c_str())); }, "DLL0", "DLL_"},
  };
  for (const Tampering& c : cases) {
    SCOPED_TRACE(c.what);
    PackageRun run("e2e_tamper.msi");
    EXPECT_EQ(InstallTampered(run, c.act), kInstallFailure);
    auto journal = run.Journal();
    EXPECT_THAT(journal, Not(Contains(Field(&PackageRun::Call::function, "Intruder"))));
    EXPECT_THAT(journal, Not(Contains(Field(&PackageRun::Call::function, "RecordText"))));
    auto failures = LoggedFailures(run.Log());
    ASSERT_THAT(failures, SizeIs(1)) << run.Log();
    EXPECT_EQ(failures[0].first, c.failingExport);
    EXPECT_THAT(failures[0].second, HasSubstr(c.item));
    EXPECT_THAT(run.Log(), HasSubstr("nothing is loaded"));
  }
}

TEST(TamperedInScriptAction, UntouchedFilesPassTheCheck) {
  PackageRun run("e2e_tamper.msi");
  EXPECT_EQ(InstallTampered(run, [](const PackageRun&) {}), 0u);
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2));
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
  EXPECT_EQ(journal[1].function + " " + journal[1].received, "RecordText \"local\"");
  EXPECT_THAT(run.Log(), HasSubstr("is the one that start-up made"));
}

// A second process plants files beforehand under the names that start-up will use, the
// staged file's and the module copy's, as links to files of its own: were they reused, what
// start-up writes would land in files that the planter owns and can change later. Start-up
// makes new files instead; the planter's files keep what it wrote.
TEST(TamperedInScriptAction, FilesPlantedUnderForeseeableNamesAreNotReused) {
  PackageRun run("e2e_tamper.msi");
  const std::string own = FolderOf(run.TempFolder().substr(0, run.TempFolder().size() - 1));
  const struct {
    std::string planted, target;
  } plants[] = {{StagedPath(run), own + "planted-staged.ini"}, {run.TempFolder() + "zelk_e2e.dll", own + "planted.dll"}};
  for (const auto& p : plants) {
    WriteFileBytes(p.target, "the planter's own bytes");
    ASSERT_TRUE(CreateHardLinkA(p.planted.c_str(), p.target.c_str(), nullptr)) << p.planted;
  }
  std::string copyDuringScript;
  EXPECT_EQ(InstallTampered(run, [&](const PackageRun& r) { copyDuringScript = CopyPath(r); }), 0u);
  EXPECT_EQ(copyDuringScript, run.TempFolder() + "zelk_e2e.dll");
  for (const auto& p : plants)
    EXPECT_TRUE(ReadFileBytes(p.target) == "the planter's own bytes") << p.planted << " was written through";
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2));
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "AddNumbers 2 3");
  EXPECT_EQ(journal[0].modulePath, run.TempFolder() + "zelk_e2e.dll");
}

TEST(TamperedInScriptAction, PackageThatSetsTheActionsPropertyKeepsItsData) {
  PackageRun run("e2e_tamper_authored.msi");
  EXPECT_EQ(run.Install(), 0u);
  auto journal = run.Journal();
  ASSERT_THAT(journal, SizeIs(2));
  EXPECT_EQ(journal[0].function + " " + journal[0].received, "RecordText \"the author's own data\"");
  EXPECT_EQ(journal[1].function + " " + journal[1].received, "AddNumbers 4660 1");
  EXPECT_THAT(run.Log(), HasSubstr("in-script action AuthoredDeferred is not protected"));
  EXPECT_THAT(run.Log(), HasSubstr("in-script action AuthoredSum is not protected"));
  // The author's data may be a secret: the actions' own lines show asterisks for it, and for
  // what is read from it.
  EXPECT_THAT(run.Log(), HasSubstr("DLL0: Arg0: in STRING ********** from [CustomActionData]"));
  EXPECT_THAT(run.Log(), HasSubstr("DLL1: Arg0: in NUMBER ********** from [CustomActionData]"));
  EXPECT_THAT(run.Log(), HasSubstr("DLL1: AddNumbers returned **********"));
  std::istringstream lines(run.Log());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("DLL0: ") != std::string::npos) EXPECT_THAT(line, Not(HasSubstr("own data"))) << line;
    if (line.find("DLL1: ") != std::string::npos)
      for (const char* value : {"4660", "4661", "00001234", "00001235"}) EXPECT_THAT(line, Not(HasSubstr(value))) << line;
  }
}

}  // namespace
