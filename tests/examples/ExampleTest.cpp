// The example package of examples/ installed by msiexec, as scripts/demo.sh installs it: the
// 32-bit build's example.msi (Zelk.dll) and the x64 build's example64.msi (Zelk64.dll), built
// from the same files. The 32-bit build runs these tests twice: in its own 32-bit prefix, and
// in the 64-bit prefix (entry example_tests_win64), where the prefix's 64-bit installer, named
// by ZELK_E2E_INSTALLER, hands the actions of the 32-bit Zelk.dll to its 32-bit
// custom-action host, as 64-bit Windows does.
#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <msi.h>
#include <msiquery.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "PackageRun.h"
#include "base/ZelkVersion.h"
#include "support/ByWordWidth.h"
#include "support/TestSession.h"

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

const std::string kPackage = ByWordWidth<std::string>("example\\example.msi", "example64\\example64.msi");

// The value the installer's log gives a property in its closing list (the last "Property(S)"
// line of that name); "<not logged>" when there is none.
std::string LoggedProperty(const std::string& log, const std::string& name) {
  const std::string prefix = "Property(S): " + name + " = ";
  std::string value = "<not logged>";
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, prefix.size(), prefix) == 0) value = line.substr(prefix.size());
  }
  return value;
}

std::string PackageTemplate(const std::string& path) {
  MSIHANDLE summary = 0;
  if (MsiGetSummaryInformationA(0, path.c_str(), 0, &summary) != ERROR_SUCCESS) return "<no summary>";
  char text[64] = "";
  DWORD size = sizeof text;
  UINT type = 0;
  INT number = 0;
  FILETIME time{};
  MsiSummaryInfoGetPropertyA(summary, PIDSI_TEMPLATE, &type, &number, &time, text, &size);
  MsiCloseHandle(summary);
  return text;
}

}  // namespace

// The run is where its CTest entry says: a 32-bit program in a 32-bit prefix starts the
// prefix's msiexec; in the 64-bit prefix it is a WoW64 process and ZELK_E2E_INSTALLER names
// the 64-bit msiexec.exe. Without this check a 32-bit prefix would pass the second run too.
TEST(ExamplePackage, RunsInThePrefixAndWithTheInstallerOfItsEntry) {
  EXPECT_THAT(PackageTemplate(FixturePath(kPackage)), HasSubstr(ByWordWidth<std::string>("Intel;", "x64;")));
  if (sizeof(void*) == 8) return;
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  const char* installer = std::getenv("ZELK_E2E_INSTALLER");
  if (!installer) {
    EXPECT_FALSE(wow64) << "a 32-bit prefix";
    return;
  }
  EXPECT_TRUE(wow64) << "a 64-bit prefix";
  DWORD kind = 0;
  ASSERT_TRUE(GetBinaryTypeA(installer, &kind)) << installer;
  EXPECT_EQ(kind, static_cast<DWORD>(SCS_64BIT_BINARY)) << installer;
}

// Each case one installation: the three immediate actions write SUM, GREETING and COUNTER,
// the action in the installation script runs (and writes nothing), clean-up leaves the
// temporary folder as it was but for the debugger settings copy.
TEST(ExamplePackage, ItsActionsRunAndWriteTheirProperties) {
  struct Case {
    const char* properties;
    const char* sum;          // FIRST + 2
    const char* greeting;     // from USERNAME
    const char* counter;      // COUNTER doubled in its cell
    const char* firstWord;    // how the log shows the word passed for FIRST
    const char* sumReturned;  // how the log shows what AddNumbers returned
  };
  const Case cases[] = {
      // The package's own FIRST=40 and COUNTER=21.
      {"USERNAME=tester", "42", "Hello, tester!", "42", ByWordWidth("40 (0x00000028)", "40 (0x0000000000000028)"),
       "42 (0x0000002A)"},
      // Negative numbers: at 64 bits the word is sign-extended, the callee's 32-bit int
      // result counts as -48 by its low 32 bits, and the callee writes
      // a 32-bit int into the POINTER cell, which still reads back as -14.
      {"FIRST=-50 COUNTER=-7 USERNAME=\"two words\"", "-48", "Hello, two words!", "-14",
       ByWordWidth("-50 (0xFFFFFFCE)", "-50 (0xFFFFFFFFFFFFFFCE)"), "-48 (0xFFFFFFD0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    PackageRun run(kPackage);
    ASSERT_EQ(run.Install(c.properties), 0u);
    const std::string log = run.Log();
    EXPECT_EQ(LoggedProperty(log, "SUM"), c.sum);
    EXPECT_EQ(LoggedProperty(log, "GREETING"), c.greeting);
    EXPECT_EQ(LoggedProperty(log, "COUNTER"), c.counter);
    EXPECT_THAT(log, HasSubstr(std::string("DLL0: Arg0: in NUMBER ") + c.firstWord + " from [FIRST]"));
    for (const char* done : {"DLL0: result 0", "DLL1: result 0", "DLL2: result 0", "DLL3: result 0"})
      EXPECT_THAT(log, HasSubstr(done));
    EXPECT_THAT(log, HasSubstr("DLL3: source BinaryDefered"));
    // AddNumbers returns a 32-bit int: its 32 bits are what counts and shows at either width.
    EXPECT_THAT(log, HasSubstr(std::string("DLL0: AddNumbers returned ") + c.sumReturned));
    EXPECT_THAT(log, HasSubstr("DLL3: AddNumbers returned 42 (0x0000002A)"));
    EXPECT_THAT(log, Not(HasSubstr("DLL3: property")));
    EXPECT_THAT(LoggedFailures(log), IsEmpty());
    EXPECT_THAT(run.TempFiles(), IsEmpty()) << "clean-up leaves nothing behind";
  }
}

namespace {

const std::string kIncludePackage = "include\\package\\include_package.msi";

}  // namespace

// A package that takes Zelk from wix/zelk.wxi, as an author writes one: the include's Binary
// rows carry the module of the tree's width and the author's description file, start-up and
// clean-up frame the author's immediate action and the one in the installation script, and
// they run at the removal too, which leaves no staged file behind.
TEST(IncludedZelk, ThePackagesActionsRunAtInstallationAndRemoval) {
  PackageRun run(kIncludePackage);
  EXPECT_THAT(PackageTemplate(FixturePath(kIncludePackage)), HasSubstr(ByWordWidth<std::string>("Intel;", "x64;")));
  ASSERT_EQ(run.Install(), 0u);
  const std::string log = run.Log();
  // The module of the tree's width ran: its start-up names its build.
  EXPECT_THAT(log, HasSubstr(std::string("ZelkStartup: Zelk ") + ZELK_VERSION_TEXT +
                             ByWordWidth<std::string>(" (x86)", " (x64)")));
  EXPECT_THAT(log, HasSubstr("ZelkStartup: result 0"));
  EXPECT_EQ(LoggedProperty(log, "SUM"), "42");
  EXPECT_THAT(log, HasSubstr("DLL0: result 0"));
  EXPECT_THAT(log, HasSubstr("DLL1: source BinaryDefered"));
  EXPECT_THAT(log, HasSubstr("DLL1: AddNumbers returned 42 (0x0000002A)"));
  EXPECT_THAT(log, HasSubstr("DLL1: result 0"));
  EXPECT_THAT(log, HasSubstr("ZelkCleanup: deleted " + run.TempFolder() + "DLL_" + run.ProductCode() + ".ini"));
  EXPECT_THAT(LoggedFailures(log), IsEmpty());

  run.Uninstall();
  for (const std::string& name : run.TempFiles()) EXPECT_TRUE(IsDebuggerSettingsCopy(name)) << name;
}
