// zelk-run.exe as an author runs it: one action of a real package, its log lines, the
// properties it writes back, its result as exit status, and nothing left behind.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "PackageRun.h"
#include "ToolRun.h"
#include "base/SystemMessageText.h"
#include "support/TestSession.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const std::string kExample = "\"" + FixturePath("example\\example.msi") + "\"";
const std::string kFailing = "\"" + FixturePath("run_failing.msi") + "\"";

// The lines that zelk-run printed after the log: NAME=VALUE of the written properties.
std::vector<std::string> PropertyLines(const ToolRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.output)
    if (line.find(": ") == std::string::npos && line.find('=') != std::string::npos) lines.push_back(line);
  return lines;
}

struct ExampleCase {
  const char* arguments;
  DWORD exitCode;
  std::vector<std::string> logLines;  // each must appear, in any order
  std::vector<std::string> properties;
};

TEST(ZelkRun, RunsEachActionOfTheExamplePackageAndLeavesNothingBehind) {
  const ExampleCase cases[] = {
      {"DLL0 FIRST=40",
       0,
       {"DLL0: Arg0: in NUMBER 40 (0x00000028) from [FIRST]", "DLL0: AddNumbers returned 42 (0x0000002A)",
        "DLL0: result 0"},
       {"SUM=42"}},
      {"DLL1 USERNAME=Ann", 0, {"DLL1: function MakeGreeting", "DLL1: result 0"}, {"GREETING=Hello, Ann!"}},
      // One command-line word: blanks and a second '=' belong to the value.
      {"DLL1 \"USERNAME=Ann Lee=x\"",
       0,
       {"DLL1: Arg0: in STRING \"Ann Lee=x\" from [USERNAME]"},
       {"GREETING=Hello, Ann Lee=x!"}},
      {"DLL2", 0, {"DLL2: Arg0: inout POINTER cell 21 (0x00000015) from [COUNTER]"}, {"COUNTER=42"}},
      // In the script: start-up copied the module ahead, nothing is written back.
      {"DLL3 --deferred",
       0,
       {"zelk-run: DLL3 runs as from the installation script, as action AddInScript",
        "DLL3: AddNumbers returned 42 (0x0000002A)", "DLL3: result 0"},
       {}},
      // No in-script row targets DLL0: start-up gives it no record, so it has nothing to run.
      {"DLL0 --deferred",
       1603,
       {"zelk-run: DLL0 runs as from the installation script, but no in-script CustomAction row targets it: "
        "start-up gives it no hand-over record, and it fails as it would in an installation",
        "DLL0: failed: The DLL being called encountered a problem. the hand-over record from start-up",
        "DLL0: result 1603"},
       {"SUM="}},
      // The function's own result: zero fails the action.
      {"DLL0 FIRST=-2", 1603, {"DLL0: result 1603: the function returned zero"}, {"SUM=0"}},
  };
  for (const ExampleCase& c : cases) {
    ToolRun run = RunZelkRun(kExample + " " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.errors;
    for (const std::string& line : c.logLines) EXPECT_THAT(run.output, Contains(line)) << c.arguments;
    EXPECT_THAT(run.output, Contains("ZelkStartup: result 0")) << c.arguments;
    EXPECT_THAT(run.output, Contains(StartsWith("ZelkCleanup: deleted "))) << c.arguments;
    EXPECT_THAT(PropertyLines(run), testing::ElementsAreArray(c.properties)) << c.arguments;
    // The debugger settings copy and every module copy included.
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.arguments;
    EXPECT_THAT(run.errors, IsEmpty()) << c.arguments;
  }
}

// zelk-run answers 2 when it cannot run the action at all, and says why: an action the
// description has no section for, a package whose actions run in the tools of another width.
TEST(ZelkRun, RefusesWhatItCannotRunNamingWhy) {
  const struct {
    std::string arguments;
    const char* reason;
    bool startupRan;
  } cases[] = {
      {kExample + " DLL9", "zelk-run: the description file has no section [DLL9]: there is no action DLL9 to run",
       true},
      {"\"" + FixturePath("run_width_x64.msi") + "\" DLL0",
       " is a package for x64, and this zelk-run runs x86 packages: run it with the x64 zelk-run.exe (tools/x64/ of "
       "the release archive)",
       false},
      {"\"" + FixturePath("run_width_arm64.msi") + "\" DLL0",
       " is a package for Arm64: zelk-run runs the actions of x86 and x64 packages only", false},
  };
  for (const auto& c : cases) {
    ToolRun run = RunZelkRun(c.arguments);
    EXPECT_EQ(run.exitCode, 2u) << c.arguments;
    EXPECT_THAT(run.errors, HasSubstr(c.reason)) << c.arguments;
    // The action itself is never started: no line of its own, no Unknown source.
    for (const std::string& line : run.output) EXPECT_THAT(line, Not(StartsWith("DLL"))) << c.arguments;
    EXPECT_EQ(std::find(run.output.begin(), run.output.end(), "ZelkStartup: result 0") != run.output.end(),
              c.startupRan)
        << c.arguments;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.arguments;
  }
}

// Where the first line that starts with prefix stands in the output; -1 when none does.
int LineNumberOf(const ToolRun& run, const std::string& prefix) {
  for (std::size_t i = 0; i < run.output.size(); ++i)
    if (run.output[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

TEST(ZelkRun, PrintsTheLogLinesAsTheyComeAndThePropertiesLast) {
  ToolRun run = RunZelkRun(kExample + " DLL1 USERNAME=Ann");
  ASSERT_EQ(run.exitCode, 0u) << run.errors;
  const int startup = LineNumberOf(run, "ZelkStartup: result 0");
  const int section = LineNumberOf(run, "DLL1: section DLL1 of ");
  const int result = LineNumberOf(run, "DLL1: result 0");
  const int cleanup = LineNumberOf(run, "ZelkCleanup: deleted ");
  EXPECT_LT(-1, startup);
  EXPECT_LT(startup, section);
  EXPECT_LT(section, result);
  EXPECT_LT(result, cleanup);
  ASSERT_FALSE(run.output.empty());
  EXPECT_EQ(run.output.back(), "GREETING=Hello, Ann!");

  // A function that ends the process at once: what the log said up to the call is out, and
  // the action fails as the installer fails it (tests/run/ZelkRunEndingTest.cpp: every way).
  ToolRun ended = RunZelkRun(kFailing + " DLL11");
  EXPECT_EQ(ended.exitCode, 1603u) << ended.errors;
  EXPECT_THAT(ended.output, Contains("ZelkStartup: result 0"));
  EXPECT_THAT(ended.output, Contains("DLL11: function EndProcess"));
  EXPECT_THAT(ended.output, Contains("DLL11: Arg0: in NUMBER 7 (0x00000007) from 7"));
  EXPECT_EQ(LineNumberOf(ended, "DLL11: result"), -1);
  EXPECT_LT(LineNumberOf(ended, "DLL11: Arg0: "), LineNumberOf(ended, "zelk-run: DLL11 did not come back: "));
  EXPECT_THAT(ended.leftInTemp, IsEmpty());
}

TEST(ZelkRun, APropertyOnTheCommandLineComesBeforeCosting) {
  // The property line of the end is what the action wrote, not what the package held.
  ToolRun run = RunZelkRun(kExample + " DLL0 FIRST=1000");
  EXPECT_THAT(PropertyLines(run), ElementsAre("SUM=1002"));
}

TEST(ZelkRun, AHiddenPropertyIsMaskedInTheLogAndInThePropertyLines) {
  // The package hides PIN; the action upper-cases it in place. A value from the command line
  // is as secret as the package's own.
  ToolRun run = RunZelkRun("\"" + FixturePath("e2e_log_story.msi") + "\" DLL0 PIN=word-of-honour");
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_THAT(PropertyLines(run), ElementsAre("PIN=**********"));
  for (const std::string& line : run.output) {
    EXPECT_THAT(line, Not(HasSubstr("word-of-honour")));
    EXPECT_THAT(line, Not(HasSubstr("WORD-OF-HONOUR")));
  }
  EXPECT_THAT(run.output, Contains("DLL0: result 0"));
  EXPECT_THAT(run.leftInTemp, IsEmpty());
}

TEST(ZelkRun, AWideTextWrittenBackIsShownAsUtf8) {
  // The package's WIDEIN is German, Greek and Japanese; the function brackets it.
  const std::string wide =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC";
  ToolRun run = RunZelkRun("\"" + FixturePath("e2e_call_keys.msi") + "\" DLL0");
  EXPECT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_THAT(PropertyLines(run), ElementsAre("WIDELEN=14", "WIDEOUT=<" + wide + ">"));
  EXPECT_THAT(run.leftInTemp, IsEmpty());
}

// An out or inout STRUCT writes the property fields of its layout: each is printed after the
// Return property, in the layout's order, the wide ones (wchar[N], wstr) as UTF-8.
TEST(ZelkRun, ThePropertyFieldsOfAStructureWrittenBackArePrinted) {
  const std::string structs = "\"" + FixturePath("e2e_structs.msi") + "\" ";
  ToolRun filled = RunZelkRun(structs + "DLL2");
  EXPECT_EQ(filled.exitCode, 0u) << filled.errors;
  EXPECT_THAT(
      PropertyLines(filled),
      ElementsAre("FILLRET=1", "OUT_I8=-128", "OUT_U8=255", "OUT_I16=-32768", "OUT_U16=65535", "OUT_I32=-2147483648",
                  "OUT_U32=4294967295", "OUT_I64=-9223372036854775808", "OUT_U64=18446744073709551615", "OUT_PTR=-5",
                  "OUT_GUID={01234567-89AB-CDEF-FEDC-BA9876543210}", "OUT_TEXT=full!",
                  "OUT_WIDE=\xCE\xA9\xCE\xBC\xC3\xA9", "OUT_BYTES=DEAD01", "OUT_STR=from the module",
                  "OUT_WSTR=\xE6\x97\xA5\xE6\x9C\xAC wide"));
  EXPECT_THAT(filled.leftInTemp, IsEmpty());

  // inout: the fields went in from the package's properties and come back changed.
  ToolRun bumped = RunZelkRun(structs + "DLL3");
  EXPECT_EQ(bumped.exitCode, 0u) << bumped.errors;
  EXPECT_THAT(PropertyLines(bumped), ElementsAre("COUNT=42", "COUNTNAME=bumped"));

  // A system function's structure (RtlGetVersion, OSVERSIONINFOEXW): its values are the
  // system's, its property fields all there.
  ToolRun version = RunZelkRun(structs + "DLL6");
  EXPECT_EQ(version.exitCode, 0u) << version.errors;
  std::vector<std::string> names;
  for (const std::string& line : PropertyLines(version)) names.push_back(line.substr(0, line.find('=')));
  EXPECT_THAT(names, ElementsAre("RTLSTATUS", "OSMAJOR", "OSMINOR", "OSBUILD", "OSPLATFORM", "OSCSD", "OSPRODUCTTYPE"));
  EXPECT_THAT(PropertyLines(version), Contains("RTLSTATUS=0"));
}

TEST(ZelkRun, AFaultingCallFailsTheActionAndLeavesNoModuleCopy) {
  ToolRun run = RunZelkRun(kFailing + " DLL2");
  EXPECT_EQ(run.exitCode, 1603u) << run.errors;
  EXPECT_THAT(run.output, Contains("DLL2: failed: The DLL being called encountered a problem. "));
  EXPECT_THAT(run.output, Contains("DLL2: result 1603"));
  EXPECT_THAT(run.leftInTemp, IsEmpty());

  // The same package's working action, for contrast, in a process of its own.
  ToolRun works = RunZelkRun(kFailing + " DLL8 DIVIDEND=60");
  EXPECT_EQ(works.exitCode, 0u) << works.errors;
  EXPECT_THAT(PropertyLines(works), ElementsAre("QUOTIENT=10"));
  EXPECT_THAT(works.leftInTemp, IsEmpty());
}

struct FailureCase {
  const char* action;
  std::vector<std::string> parts;  // one log line holds them all, in this order
  std::string message;             // the failure's message, as it stands without the log's help
};

std::string StackMessage(const char* function) {
  return std::string("failed: The DLL call '") + function +
         "' caused a corrupted stack, make sure you have correct number of parameters and the function uses "
         "standard calling convention.";
}

// The line of output that holds every part in order; empty when none does.
std::string LineWithPartsInOrder(const ToolRun& run, const std::vector<std::string>& parts) {
  for (const std::string& line : run.output) {
    std::size_t at = 0;
    bool all = true;
    for (const std::string& part : parts) {
      at = line.find(part, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += part.size();
    }
    if (all) return line;
  }
  return std::string();
}

// Each action of run_failing.msi calls a function that fails in a way of its own.
TEST(ZelkRun, TheLogSaysWhyEachSeededCallFailed) {
  const std::string kProblem = "failed: The DLL being called encountered a problem. ";
  const FailureCase cases[] = {
      {"DLL0",
       {"DLL0: unbalanced stack: CdeclThree removed 0 of 12 bytes: a cdecl function?"},
       StackMessage("CdeclThree")},
      {"DLL1",
       {"DLL1: unbalanced stack: TakesFour removed 16 of 12: it takes 4 arguments, 3 were described"},
       StackMessage("TakesFour")},
      // A Binary source runs from a temporary copy: the module's own name comes first.
      {"DLL2",
       {"DLL2: fault: access violation reading address 0x00001234 (code 0xC0000005) at zelk_failing.dll+0x",
        " (file _vn", "; argument words: 0x00001234"},
       kProblem},
      {"DLL3",
       {"DLL3: fault: access violation writing address 0x00001238 (code 0xC0000005) at zelk_failing.dll+0x",
        "; argument words: 0x00001238"},
       kProblem},
      {"DLL4",
       {"DLL4: fault: integer divide by zero (code 0xC0000094) at zelk_failing.dll+0x",
        "; argument words: 0x00000007, 0x00000000"},
       kProblem},
      {"DLL5",
       {"DLL5: fault: stack overflow (code 0xC00000FD) at zelk_failing.dll+0x", "; argument words: 0x00000000"},
       kProblem},
      {"DLL6",
       {"DLL6: fault: breakpoint (code 0x80000003) at zelk_failing.dll+0x", "; argument words: none"},
       kProblem},
      {"DLL7",
       {"DLL7: no export AddTwo; exports that differ from it only in letter case or decoration: _AddTwo@8, addtwo"},
       "failed: Can not find the entry point of function 'AddTwo', make sure it is exported."},
  };
  for (const FailureCase& c : cases) {
    ToolRun run = RunZelkRun(kFailing + " " + c.action);
    EXPECT_EQ(run.exitCode, 1603u) << c.action << "\n" << run.errors;
    EXPECT_THAT(LineWithPartsInOrder(run, c.parts), Not(IsEmpty())) << c.action << ": " << c.parts[0];
    EXPECT_THAT(run.output, Contains(std::string(c.action) + ": " + c.message)) << c.action;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.action;
  }
}

std::string FileNotFoundMessage(const std::string& path) {
  return "failed: File '" + path + "' can not be found. Make sure the file is on target system or installed already.";
}

// " \"<the system's text>\"" for an error code of the loader, as the log quotes it.
std::string QuotedSystemText(unsigned code) {
  const std::string text = SystemMessageText(code);
  EXPECT_THAT(text, Not(IsEmpty())) << code;
  return " \"" + text + "\"";
}

// The loader refuses the module: the log gives its code and text, and what the file says of
// the cause where the code alone does not tell.
TEST(ZelkRun, TheLogSaysWhyAModuleCannotBeLoaded) {
  const std::string moduleNotFound = QuotedSystemText(126);  // ERROR_MOD_NOT_FOUND
  const std::string badFormat = QuotedSystemText(193);       // ERROR_BAD_EXE_FORMAT
  struct LoadCase {
    const char* action;
    std::vector<std::string> parts;  // one log line holds them all, in this order
    // Wine keeps the image of a module whose imports it could not find mapped until the
    // process ends: the action cannot delete its copy, and says so; zelk-run removes it at
    // the end all the same.
    bool copyStaysMapped = false;
  };
  // Named from the module's import table, each import looked for as the loader would.
  const std::string importMissing =
      ": the file is there, but the module that it imports, zelk_dependency.dll, was not found";
  const LoadCase cases[] = {
      // A Binary module runs from a temporary copy.
      {"DLL9", {"DLL9: cannot load module ", "\\_vn", ".tmp: system error 126" + moduleNotFound + importMissing}, true},
      {"DLL12",
       {"DLL12: cannot load module ",
        ".tmp: system error 193" + badFormat + ": the file is no module (it has no PE headers)"}},
      {"DLL10",
       {"DLL10: cannot load module ",
        ".tmp: system error 193" + badFormat + ": the file is a module for x86-64, and this process runs x86 code"}},
      // The same code as DLL9's, and no file: nothing to add to it.
      {"DLL13",
       {"DLL13: cannot load module C:\\no\\such\\folder\\zelk_nowhere.dll: system error 126" + moduleNotFound}},
  };
  for (const LoadCase& c : cases) {
    ToolRun run = RunZelkRun(kFailing + " " + c.action);
    EXPECT_EQ(run.exitCode, 1603u) << c.action << "\n" << run.errors;
    const std::string line = LineWithPartsInOrder(run, c.parts);
    EXPECT_THAT(line, Not(IsEmpty())) << c.action << ": " << testing::PrintToString(run.output);
    // The line ends with what it says: DLL13's says no more than the system.
    EXPECT_THAT(line, testing::EndsWith(c.parts.back())) << c.action;
    // The message names the module's path as it was loaded.
    const std::string prefix = c.action + std::string(": cannot load module ");
    if (!line.empty()) {
      const std::string path = line.substr(prefix.size(), line.find(": system error") - prefix.size());
      EXPECT_THAT(run.output, Contains(std::string(c.action) + ": " + FileNotFoundMessage(path))) << c.action;
    }
    EXPECT_THAT(run.output, Contains(std::string(c.action) + ": result 1603")) << c.action;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.action;
    EXPECT_THAT(run.errors, Not(HasSubstr("could not remove"))) << c.action;
    if (c.copyStaysMapped) {
      EXPECT_THAT(run.output, Contains(StartsWith(std::string(c.action) + ": could not delete temporary copy ")))
          << c.action;
    }
  }
}

TEST(ZelkRun, ALineItCannotRunSaysWhyAndAnswersTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "a package and an action are needed"},
      {"x.msi ZelkStartup", "not an action export DLL0 .. DLL1000: ZelkStartup"},
      {"x.msi DLL1 --now", "unknown option --now"},
      {"Z:\\no\\such\\package.msi DLL1", "cannot be opened"},
  };
  for (const auto& c : cases) {
    ToolRun run = RunZelkRun(c.first);
    EXPECT_EQ(run.exitCode, 2u) << c.first;
    EXPECT_THAT(run.errors, HasSubstr(c.second)) << c.first;
    EXPECT_THAT(run.output, IsEmpty()) << c.first;
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.first;
  }
}

// With the product installed, the installer would hand a package opened by path over as its
// cached copy: zelk-run runs the file it is given, and says which file that is.
TEST(ZelkRun, RunsTheFileItIsGivenWhileTheProductIsInstalled) {
  PackageRun installed("run_installed_first.msi");
  ASSERT_EQ(installed.Install(), 0u) << installed.Log();
  struct VariantCase {
    const char* package;
    const char* quotient;  // DIVIDEND of this variant / 6
  };
  const VariantCase cases[] = {{"run_installed_second.msi", "QUOTIENT=10"}, {"run_installed_first.msi", "QUOTIENT=7"}};
  for (const VariantCase& c : cases) {
    const std::string path = FixturePath(c.package);
    ToolRun run = RunZelkRun("\"" + path + "\" DLL0");
    EXPECT_EQ(run.exitCode, 0u) << c.package << "\n" << run.errors;
    ASSERT_FALSE(run.output.empty()) << c.package;
    EXPECT_EQ(run.output.front(), "zelk-run: opened " + path) << c.package;
    EXPECT_EQ(run.output.back(), c.quotient) << c.package << ": " << testing::PrintToString(run.output);
    EXPECT_THAT(run.leftInTemp, IsEmpty()) << c.package;
  }
}

// Most packages carry no debugger settings row: start-up says so in one plain line, not as a
// failed extraction.
TEST(ZelkRun, APackageWithoutDebuggerSettingsSaysTheOfferIsOff) {
  ToolRun run = RunZelkRun(kExample + " DLL3");
  ASSERT_EQ(run.exitCode, 0u) << run.errors;
  EXPECT_THAT(run.output, Contains("ZelkStartup: no debugger settings row VNMsiDbgINI in the package: the debugger "
                                   "offer is off"));
  EXPECT_THAT(run.output, Not(Contains(HasSubstr("VNMsiDbgINI (error"))));
  EXPECT_THAT(run.output, Not(Contains(HasSubstr("Failed to extract"))));
}

}  // namespace
