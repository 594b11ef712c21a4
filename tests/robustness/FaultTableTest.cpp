// Called functions that fault or leave the stack unbalanced: each ends its action with its
// message and 1603, the process goes on and the next action works. A module that the call
// loaded stays loaded (code of it may still run), and a copy of it out of the Binary table
// stays with it, listed for the next start-up.
#include <gmock/gmock.h>

#include "ActionRunner.h"
#include "front/ActionExport.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"

namespace {

using testing::ElementsAre;
using testing::Eq;
using testing::IsEmpty;
using testing::Ne;
using testing::SizeIs;
using testing::StartsWith;
using testing::UnorderedElementsAre;

struct FaultCase {
  const char* name;
  const char* row;   // the module's Binary row
  const char* file;  // the same module as a fixture file
  std::string body;
  std::string message;
};

std::vector<FaultCase> FaultTable() {
  return {
      {"read access violation", "Faults", "zelk_faults.dll", "Func=ReadViolation\r\n", kCalleeProblem},
      {"write access violation", "Faults", "zelk_faults.dll", "Func=WriteViolation\r\n", kCalleeProblem},
      {"breakpoint trap without a debugger", "Faults", "zelk_faults.dll", "Func=Breakpoint\r\n", kCalleeProblem},
      {"division by zero", "Faults", "zelk_faults.dll", "Func=Divide\r\nArg0=in, 7, NUMBER\r\nArg1=in, 0, NUMBER\r\n",
       kCalleeProblem},
      {"raised exception with a code of its own", "Faults", "zelk_faults.dll",
       "Func=RaiseCode\r\nArg0=in, 0xE0ABC123, NUMBER\r\n", kCalleeProblem},
      {"raised exception with a system code", "Faults", "zelk_faults.dll",
       "Func=RaiseCode\r\nArg0=in, 0xC00000FD, NUMBER\r\n", kCalleeProblem},
      {"fault under a frame of the callee's own", "Faults", "zelk_faults.dll", "Func=FaultsInsideOwnFrame\r\n",
       kCalleeProblem},
      // The argument after the text is the one an overrun would reach first.
      {"write one byte past a text argument", "Text", "zelk_text.dll",
       "Func=FillText\r\nArg0=in, \"before\", STRING\r\nArg1=in, 1025, NUMBER\r\n", kCalleeProblem},
      {"write one unit past a wide text argument", "Wide", "zelk_wide.dll",
       "Func=WideFill\r\nArg0=in, \"before\", WSTRING\r\nArg1=in, 1025, NUMBER\r\n", kCalleeProblem},
      {"cdecl with arguments removes too few words", "Stack", "zelk_stack.dll",
       "Func=LeavesTwo\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n", CorruptedStack("LeavesTwo")},
      {"stdcall expecting three given two removes too many", "Stack", "zelk_stack.dll",
       "Func=TakesThree\r\nArg0=in, 1, NUMBER\r\nArg1=in, 2, NUMBER\r\n", CorruptedStack("TakesThree")},
      {"stdcall expecting three given none", "Stack", "zelk_stack.dll", "Func=TakesThree\r\n",
       CorruptedStack("TakesThree")},
  };
}

// An action of the same process after the failure: a Binary copy, a string argument, the
// return value written back.
const std::string kNextAction =
    BinarySection("Text", "Func=TextLength\r\nReturn=[NEXTLENGTH], NUMBER\r\nArg0=in, \"after\", STRING\r\n");

TEST(FaultTable, EveryFaultFailsItsActionAndTheNextActionWorks) {
  ActionRunner runner;
  for (const FaultCase& c : FaultTable()) {
    for (bool binary : {true, false}) {
      std::string how = std::string(c.name) + (binary ? " (Binary row)" : " (Local file)");
      std::string staged = binary ? BinarySection(c.row, c.body) : LocalSection(ModulePath(c.file), c.body);
      EXPECT_THAT(runner.Run(staged), Eq(1603u)) << how;
      EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre(c.message)) << how;
      // The module stays loaded after the failed call (code of it may still run); a Binary
      // copy, still in use, stays behind, listed for the next start-up.
      if (binary) {
        EXPECT_THAT(ActionRunner::ModulesLoadedFromTemp(), SizeIs(1)) << how;
        EXPECT_THAT(runner.TempFilesBesideStaged(), UnorderedElementsAre(StartsWith("_vn"), "DLL_LeftBehind.txt"))
            << how;
      } else {
        EXPECT_THAT(ActionRunner::ModulesLoadedFromTemp(), IsEmpty()) << how;
        EXPECT_THAT(GetModuleHandleA(c.file), Ne(nullptr)) << how << ": the module was released";
        EXPECT_THAT(runner.TempFilesBesideStaged(), IsEmpty()) << how;
      }

      runner.session.SetProperty("NEXTLENGTH", "");
      EXPECT_THAT(runner.Run(kNextAction), Eq(0u)) << how;
      EXPECT_THAT(runner.session.Property("NEXTLENGTH"), Eq("5")) << how;
      EXPECT_THAT(runner.TakeBoxTexts(), IsEmpty()) << how;

      ActionRunner::ReleaseKeptModules({c.file});
      EXPECT_THAT(runner.TempFilesBesideStaged(), IsEmpty()) << how;
    }
  }
}

// A fault ends the action before anything is written back: the properties keep what they
// held, also those of arguments that were read before the call.
TEST(FaultTable, NothingIsWrittenBackAfterAFaultOrAnUnbalancedStack) {
  ActionRunner runner;
  runner.session.SetProperty("KEEPTEXT", "before");
  runner.session.SetProperty("KEEPRESULT", "before");
  const std::string outs = "Return=[KEEPRESULT], NUMBER\r\nArg0=inout, [KEEPTEXT], STRING\r\n";
  EXPECT_THAT(runner.Run(BinarySection("Faults", "Func=RaiseCode\r\n" + outs)), Eq(1603u));
  EXPECT_THAT(runner.Run(BinarySection("Stack", "Func=TakesThree\r\n" + outs)), Eq(1603u));
  EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre(kCalleeProblem, CorruptedStack("TakesThree")));
  EXPECT_THAT(runner.session.Property("KEEPTEXT"), Eq("before"));
  EXPECT_THAT(runner.session.Property("KEEPRESULT"), Eq("before"));
  ActionRunner::ReleaseKeptModules();
}

// A function that unbalances the stack has run to its end: its effects remain. Kept loaded
// by the test, the module is the one each call loads by its path.
TEST(FaultTable, UnbalancedFunctionsRanToTheirEndAndTheirCallsKeepTheirReferences) {
  ActionRunner runner;
  HMODULE held = LoadLibraryA(ModulePath("zelk_stack.dll").c_str());
  ASSERT_THAT(held, testing::Ne(nullptr));
  const std::string module = ModulePath("zelk_stack.dll");
  const std::string lastSum = LocalSection(module, "Func=LastSum\r\nReturn=[LASTSUM], NUMBER\r\n");

  EXPECT_THAT(runner.Run(LocalSection(module, "Func=LeavesTwo\r\nArg0=in, 20, NUMBER\r\nArg1=in, 22, NUMBER\r\n")),
              Eq(1603u));
  EXPECT_THAT(runner.Run(lastSum), Eq(0u));
  EXPECT_THAT(runner.session.Property("LASTSUM"), Eq("42"));
  // Given two words, TakesThree reads a zero for the third: the call primitive keeps slack
  // below its own frame, so the words it takes are never the frame's.
  EXPECT_THAT(runner.Run(LocalSection(module, "Func=TakesThree\r\nArg0=in, 4, NUMBER\r\nArg1=in, 5, NUMBER\r\n")),
              Eq(1603u));
  EXPECT_THAT(runner.Run(lastSum), Eq(0u));
  EXPECT_THAT(runner.session.Property("LASTSUM"), Eq("9"));
  EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre(CorruptedStack("LeavesTwo"), CorruptedStack("TakesThree")));

  // Each call loaded the module by its full path, a reference of its own: the two calls that
  // failed keep theirs, as code of the module may still run; those that came back gave theirs
  // back.
  FreeLibrary(held);
  for (int kept = 0; kept < 2; ++kept) {
    HMODULE module = GetModuleHandleA("zelk_stack.dll");
    ASSERT_THAT(module, testing::Ne(nullptr)) << "the reference of failed call " << kept + 1;
    FreeLibrary(module);
  }
  EXPECT_THAT(GetModuleHandleA("zelk_stack.dll"), Eq(nullptr));
}

// The exports run the same road: DLL0 and DLL1000 survive faults as DLL1 does.
TEST(FaultTable, FaultsThroughTheExportsOfEitherEnd) {
  ActionRunner runner;
  std::string staged = BinarySection("Faults", "Func=WriteViolation\r\n", 0) +
                       BinarySection("Faults", "Func=Breakpoint\r\n", 1000) +
                       BinarySection("Arith", "Func=NoArgs\r\n", 500);
  StagedFileFixture file(runner.Session(), staged);
  EXPECT_THAT(RunActionExport(0, runner.Session()), Eq(1603u));
  EXPECT_THAT(RunActionExport(1000, runner.Session()), Eq(1603u));
  EXPECT_THAT(RunActionExport(500, runner.Session()), Eq(0u));
  EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre(kCalleeProblem, kCalleeProblem));
  EXPECT_THAT(ActionRunner::ModulesLoadedFromTemp(), SizeIs(2));
  ActionRunner::ReleaseKeptModules();
  EXPECT_THAT(runner.TempFilesBesideStaged(), IsEmpty());
}

}  // namespace
