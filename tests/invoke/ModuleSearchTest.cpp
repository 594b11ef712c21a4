// Where modules and the modules they need are looked for: the plan (no system needed) and
// the real loader with modules planted where the search must not look.
#include <gmock/gmock.h>

#include <string>

#include "invoke/ModuleSearch.h"

#ifdef _WIN32
#include <windows.h>

#include "invoke/InvokePlatform.h"
#include "support/TestFiles.h"
#include "support/TestSession.h"
#endif

namespace {

using testing::Eq;

// Full means a drive letter, a colon and either kind of slash, or two backslashes and a server
// name. Every other form gets the default places.
TEST(ModuleLoadPlan, FullPathsSearchTheirOwnFolderUnlessTheyAreTemporaryCopies) {
  struct Case {
    const char* path;
    DependencySearch search;
    std::uint32_t flags;
  };
  // Windows accepts the flag for the module's own folder only together with a full path, so it
  // must not appear in the plan for a relative one.
  const std::uint32_t own = kSearchDllLoadDir | kSearchSystem32;
  // The temporary copy has a full path too, yet its plan leaves its own folder out.
  const Case cases[] = {
      {"C:\\Program Files\\Maker\\tool.dll", DependencySearch::WithModuleFolder, own},
      {"c:/maker/tool.dll", DependencySearch::WithModuleFolder, own},
      {"\\\\server\\share\\tool.dll", DependencySearch::WithModuleFolder, own},
      {"C:\\Users\\u\\AppData\\Local\\Temp\\tool.dll", DependencySearch::SystemAndApplication, kSearchDefaultDirs},
      {"tool.dll", DependencySearch::WithModuleFolder, kSearchDefaultDirs},
      {"tool", DependencySearch::WithModuleFolder, kSearchDefaultDirs},
      {"sub\\tool.dll", DependencySearch::WithModuleFolder, kSearchDefaultDirs},
      {"\\tool.dll", DependencySearch::WithModuleFolder, kSearchDefaultDirs},      // no drive
      {"C:tool.dll", DependencySearch::WithModuleFolder, kSearchDefaultDirs},      // the drive's current folder
      {"\\\\\\tool.dll", DependencySearch::WithModuleFolder, kSearchDefaultDirs},  // no server
      {"", DependencySearch::WithModuleFolder, kSearchDefaultDirs},
  };
  for (const Case& c : cases) {
    ModuleLoadPlan plan = PlanModuleLoad(c.path, c.search, true);
    EXPECT_TRUE(plan.withSearchFlags) << c.path;
    EXPECT_THAT(plan.flags, Eq(c.flags)) << c.path;
    // Neither the current folder nor PATH is among the flags' places.
    EXPECT_THAT(plan.flags & ~(kSearchDllLoadDir | kSearchApplicationDir | kSearchSystem32 | kSearchDefaultDirs),
                Eq(0u))
        << c.path;
  }
}

// The last argument says whether the system knows the search flags. Without them the plan is the
// same for a full path and a bare name: no flags at all.
TEST(ModuleLoadPlan, SystemWithoutSearchFlagsKeepsThePlainLoad) {
  for (const char* path : {"C:\\maker\\tool.dll", "tool.dll"}) {
    ModuleLoadPlan plan = PlanModuleLoad(path, DependencySearch::WithModuleFolder, false);
    EXPECT_FALSE(plan.withSearchFlags) << path;
    EXPECT_THAT(plan.flags, Eq(0u)) << path;
  }
}

#ifdef _WIN32

// The current folder and PATH of this process, put back when the test ends.
class SearchPlaces {
 public:
  SearchPlaces() {
    char folder[MAX_PATH + 1] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    folder_ = folder;
    // Windows limits a variable to 32767 characters, so this holds the longest PATH with its
    // terminating null.
    char path[32768] = "";
    // The call returns 0 for a missing variable; hadPath_ lets the destructor remove PATH again
    // instead of leaving an empty one.
    hadPath_ = GetEnvironmentVariableA("PATH", path, sizeof path) != 0;
    path_ = path;
  }
  ~SearchPlaces() {
    SetCurrentDirectoryA(folder_.c_str());
    SetEnvironmentVariableA("PATH", hadPath_ ? path_.c_str() : nullptr);
  }
  void EnterFolder(const std::string& folder) { ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str())); }
  // Builds on the PATH saved at the start, so a second call replaces the folder of the first
  // instead of adding to it.
  void PutFirstOnPath(const std::string& folder) {
    ASSERT_TRUE(SetEnvironmentVariableA("PATH", (folder + ";" + path_).c_str()));
  }

 private:
  std::string folder_;
  std::string path_;
  bool hadPath_ = false;
};

// The handle tells only whether the load succeeded: Load has already released it, so it must not
// be used to reach the module.
struct Loaded {
  ModuleHandle handle = nullptr;
  ModuleLoadError error;
};

// Releases at once, because a module that stayed loaded could satisfy a later load by its name and
// hide where the search really went.
Loaded Load(const std::string& path, DependencySearch search) {
  Loaded loaded;
  loaded.handle = InvokePlatform::Platform().LoadModule(path.c_str(), search, loaded.error);
  if (loaded.handle) InvokePlatform::Platform().ReleaseModule(loaded.handle);
  return loaded;
}

void Copy(const std::string& from, const std::string& to) {
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << to;
}

const std::string kNeeds = "zelk_needs_dependency.dll";
const std::string kDependency = "zelk_dependency.dll";

// The dependency lies in a subfolder of the fixtures, so it is not beside the module that needs it
// until a test copies it there.
std::string DependencyFixture() { return FixturePath("dependency\\" + kDependency); }

TEST(ModuleSearchOrder, BareNamePlantedInTheCurrentFolderOrOnPathIsNotLoaded) {
  SearchPlaces places;
  ScratchFolder current;
  ScratchFolder onPath;
  // Copies of a working module under new names: a refusal then comes from the search and not from
  // a bad file.
  Copy(FixturePath("zelk_arith.dll"), current.File("zelk_planted_here.dll"));
  Copy(FixturePath("zelk_arith.dll"), onPath.File("zelk_planted_on_path.dll"));
  places.EnterFolder(current.Path());
  places.PutFirstOnPath(onPath.Path());
  for (const char* name : {"zelk_planted_here.dll", "zelk_planted_on_path.dll"}) {
    Loaded loaded = Load(name, DependencySearch::WithModuleFolder);
    EXPECT_EQ(loaded.handle, nullptr) << name;
    EXPECT_EQ(loaded.error.code, static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND)) << name;
    EXPECT_FALSE(loaded.error.fileFound) << name;
  }
  // A system module by its bare name is found where the system keeps it.
  EXPECT_NE(Load("version.dll", DependencySearch::WithModuleFolder).handle, nullptr);
}

// One module file is loaded three times; what changes is where its dependency lies and which
// search is asked for.
TEST(ModuleSearchOrder, NeededModuleComesFromTheModulesOwnFolderNotTheCurrentOne) {
  SearchPlaces places;
  ScratchFolder current;
  ScratchFolder own;
  Copy(FixturePath(kNeeds), own.File(kNeeds));
  Copy(DependencyFixture(), current.File(kDependency));
  places.EnterFolder(current.Path());
  // Both places offer the dependency, so the refusal below shows that neither was searched.
  places.PutFirstOnPath(current.Path());

  // Needed module only in the current folder and on PATH: refused.
  Loaded alone = Load(own.File(kNeeds), DependencySearch::WithModuleFolder);
  EXPECT_EQ(alone.handle, nullptr);
  EXPECT_EQ(alone.error.code, static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
  // The same error code as for a missing module, so fileFound is what tells that something it
  // imports was missing instead.
  EXPECT_TRUE(alone.error.fileFound);

  // Beside it: found, unless the module is a temporary copy, whose folder is not searched.
  Copy(DependencyFixture(), own.File(kDependency));
  // Same file and same neighbour as the load that succeeds below; only the search differs.
  Loaded copy = Load(own.File(kNeeds), DependencySearch::SystemAndApplication);
  EXPECT_EQ(copy.handle, nullptr);
  EXPECT_TRUE(copy.error.fileFound);
  EXPECT_NE(Load(own.File(kNeeds), DependencySearch::WithModuleFolder).handle, nullptr);
}

// Both loads fail, and fileFound separates the two reasons: false for the missing file, true for
// the text file that the loader rejects as a bad image.
TEST(ModuleSearchOrder, FileThatIsNoModuleOrIsMissingSaysWhich) {
  ScratchFolder folder;
  Loaded missing = Load(folder.File("zelk_no_such_module.dll"), DependencySearch::WithModuleFolder);
  EXPECT_EQ(missing.handle, nullptr);
  EXPECT_FALSE(missing.error.fileFound);
  EXPECT_NE(missing.error.code, 0u);
  WriteFileBytes(folder.File("zelk_text_file.dll"), "not a module at all");
  Loaded notAModule = Load(folder.File("zelk_text_file.dll"), DependencySearch::WithModuleFolder);
  EXPECT_EQ(notAModule.handle, nullptr);
  EXPECT_TRUE(notAModule.error.fileFound);
  EXPECT_EQ(notAModule.error.code, static_cast<std::uint32_t>(ERROR_BAD_EXE_FORMAT));
}

#endif

}  // namespace
