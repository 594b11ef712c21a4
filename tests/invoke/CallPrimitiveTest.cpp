#include <windows.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "invoke/InvokePlatform.h"
#include "invoke/LoadedTestModule.h"
#include "support/ByWordWidth.h"

namespace {

InvokePlatform& Real() { return InvokePlatform::Platform(); }

CallOutcome CallExport(const LoadedTestModule& module, const char* name, std::vector<ArgWord> words,
                       bool breakBeforeCall = false, CallConvention convention = CallConvention::kStdcall) {
  EntryAddress entry = module.Export(name);
  EXPECT_NE(entry, nullptr) << name;
  return Real().Call(entry, words.data(), words.size(), convention, breakBeforeCall);
}

// The exception code of the fault that the call ended with; 0 when it did not fault.
std::uint32_t FaultCodeOf(const LoadedTestModule& module, const char* name, std::vector<ArgWord> words,
                          bool breakBeforeCall = false) {
  CallOutcome outcome = CallExport(module, name, std::move(words), breakBeforeCall);
  if (!outcome.faulted) return 0;
  EXPECT_EQ(outcome.result, 0u) << name;
  EXPECT_FALSE(outcome.stackBalanced) << name;
  return outcome.fault.code;
}

// Whether address lies inside the image of module.
bool InsideImage(const LoadedTestModule& module, std::uintptr_t address) {
  auto base = reinterpret_cast<const unsigned char*>(module.Handle());
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  auto start = reinterpret_cast<std::uintptr_t>(base);
  return address >= start && address < start + nt->OptionalHeader.SizeOfImage;
}

class CallPrimitive : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(arith.Handle(), nullptr);
    ASSERT_NE(stack.Handle(), nullptr);
    ASSERT_NE(faults.Handle(), nullptr);
    ASSERT_NE(plainC.Handle(), nullptr);
  }
  // A plain call still works (and the stack is where it should be for the test to go on).
  void ExpectNextCallWorks() {
    CallOutcome outcome = CallExport(arith, "Digits3", {4, 5, 6});
    EXPECT_EQ(outcome.result, 0x456u);
    EXPECT_TRUE(outcome.stackBalanced);
  }

  LoadedTestModule arith{"zelk_arith.dll"};
  LoadedTestModule stack{"zelk_stack.dll"};
  LoadedTestModule faults{"zelk_faults.dll"};
  LoadedTestModule plainC{"zelk_cdecl.dll"};
};

struct BalancedCase {
  const char* name;
  std::vector<ArgWord> words;
  ArgWord result;
};

TEST_F(CallPrimitive, PushesTheWordsFirstParameterFirstAndReturnsEax) {
  const BalancedCase cases[] = {
      {"NoArgs", {}, 0x600D},
      {"ReturnZero", {}, 0},
      {"Echo", {0xFFFFFFFFu}, 0xFFFFFFFFu},
      {"Echo", {0x80000001u}, 0x80000001u},
      {"Digits1", {0xA}, 0xA},
      {"Digits2", {1, 2}, 0x12},
      {"Digits2", {2, 1}, 0x21},
      {"Digits3", {1, 2, 3}, 0x123},
      {"Digits6", {1, 2, 3, 4, 5, 6}, 0x123456},
      {"Digits6", {0xF, 0xE, 0xD, 0xC, 0xB, 0xA}, 0xFEDCBA},
  };
  for (const BalancedCase& c : cases) {
    CallOutcome outcome = CallExport(arith, c.name, c.words);
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_TRUE(outcome.stackBalanced) << c.name;
  }
}

TEST_F(CallPrimitive, CdeclWithoutParametersPassesTheStackTest) {
  CallOutcome outcome = CallExport(stack, "CdeclNoArgs", {});
  EXPECT_EQ(outcome.result, 1u);
  EXPECT_TRUE(outcome.stackBalanced);
}

TEST_F(CallPrimitive, CdeclWithParametersFailsTheStackTestAfterRunningToItsEnd) {
  CallOutcome outcome = CallExport(stack, "LeavesTwo", {20, 22});
  EXPECT_FALSE(outcome.stackBalanced);
  EXPECT_EQ(outcome.result, 42u);
  EXPECT_EQ(CallExport(stack, "LastSum", {}).result, 42u);
  ExpectNextCallWorks();
}

TEST_F(CallPrimitive, CalleeRemovingTooManyWordsFailsTheStackTest) {
  CallOutcome outcome = CallExport(stack, "TakesThree", {20, 22});
  EXPECT_FALSE(outcome.stackBalanced);
  // The word it takes beyond the two pushed is slack of the primitive, zero.
  EXPECT_EQ(CallExport(stack, "LastSum", {}).result, 42u);
  ExpectNextCallWorks();
}

TEST_F(CallPrimitive, AWordMoreThanAStdcallFunctionTakesFailsTheStackTest) {
  if (sizeof(ArgWord) != 4) GTEST_SKIP() << "x64: the caller removes the words, whatever the callee takes";
  // A stdcall function removes only what it declares: the extra word stays behind.
  EXPECT_FALSE(CallExport(arith, "NoArgs", {1}).stackBalanced);
  ExpectNextCallWorks();
}

TEST_F(CallPrimitive, ReportsTheBytesPushedAndTheBytesTheCalleeRemoved) {
  // What the callee did to the stack, as each build sees it. On x64 the caller removes the
  // words: a well-behaved callee moves rsp by nothing, whatever it takes, and the x64
  // zelk_stack.dll breaks the call in the x64 way (LeavesTwo changes rbx, TakesThree
  // returns with ret 16).
  struct Stack {
    std::int32_t removed;
    bool balanced;
  };
  struct Case {
    const LoadedTestModule& module;
    const char* name;
    std::vector<ArgWord> words;
    Stack in32;
    Stack in64;
  };
  const Case cases[] = {
      {arith, "NoArgs", {}, {0, true}, {0, true}},
      {arith, "Digits3", {1, 2, 3}, {12, true}, {0, true}},
      {arith, "Digits6", {1, 2, 3, 4, 5, 6}, {24, true}, {0, true}},
      {stack, "CdeclNoArgs", {}, {0, true}, {0, true}},
      {stack, "LeavesTwo", {20, 22}, {0, false}, {0, false}},     // cdecl: the caller's to remove
      {stack, "TakesThree", {20, 22}, {12, false}, {16, false}},  // more than it was given
      {arith, "NoArgs", {1}, {0, false}, {0, true}},
      {arith, "Digits1", {1, 2, 3}, {4, false}, {0, true}},
  };
  for (const Case& c : cases) {
    CallOutcome outcome = CallExport(c.module, c.name, c.words);
    const Stack& expected = sizeof(ArgWord) == 4 ? c.in32 : c.in64;
    EXPECT_EQ(outcome.bytesPushed, sizeof(ArgWord) * c.words.size()) << c.name << " given " << c.words.size();
    EXPECT_EQ(outcome.bytesRemoved, expected.removed) << c.name << " given " << c.words.size();
    EXPECT_EQ(outcome.stackBalanced, expected.balanced) << c.name << " given " << c.words.size();
    EXPECT_FALSE(outcome.faulted) << c.name;
  }
  ExpectNextCallWorks();
}

// The described convention decides who removes the words: a stdcall callee all of them, a
// cdecl callee none (the stack pointer must be exactly where the push left it; the words are
// removed after the call). Either way the next call finds the stack as it was.
TEST_F(CallPrimitive, TheConventionDecidesWhoRemovesTheWords) {
  constexpr CallConvention kStdcall = CallConvention::kStdcall;
  constexpr CallConvention kCdecl = CallConvention::kCdecl;
  struct Case {
    const LoadedTestModule& module;
    const char* name;
    CallConvention convention;
    std::vector<ArgWord> words;
    ArgWord result;
    std::int32_t removed;
    bool balanced;
    // x64 has one convention, whatever the word: only the x64 zelk_stack.dll's breakers
    // (LeavesTwo changes rbx, TakesThree returns with ret 16) fail there.
    std::int32_t removed64 = 0;
    bool balanced64 = true;
  };
  const Case cases[] = {
      {plainC, "CdeclDigits3", kCdecl, {1, 2, 3}, 0x123, 0, true},
      {plainC, "CdeclDigits6", kCdecl, {1, 2, 3, 4, 5, 6}, 0x123456, 0, true},
      {plainC, "CdeclNoArgs", kCdecl, {}, 0xCDEC, 0, true},
      {plainC, "StdcallDigits3", kStdcall, {1, 2, 3}, 0x123, 12, true},
      // A function without parameters has nothing to remove: either word fits it.
      {plainC, "CdeclNoArgs", kStdcall, {}, 0xCDEC, 0, true},
      {arith, "NoArgs", kCdecl, {}, 0x600D, 0, true},
      // The wrong word: the function runs to its end, the stack test fails.
      {plainC, "CdeclDigits3", kStdcall, {1, 2, 3}, 0x123, 0, false},
      {plainC, "StdcallDigits3", kCdecl, {1, 2, 3}, 0x123, 12, false},
      {arith, "Digits1", kCdecl, {7}, 0x7, 4, false},
      {stack, "LeavesTwo", kCdecl, {20, 22}, 42, 0, true, 0, false},
      {stack, "LeavesTwo", kStdcall, {20, 22}, 42, 0, false, 0, false},
      // One word too few for a stdcall function that removes three: more than pushed.
      {stack, "TakesThree", kCdecl, {20, 22}, 42, 12, false, 16, false},
  };
  for (const Case& c : cases) {
    const char* word = ConventionWord(c.convention);
    CallOutcome outcome = CallExport(c.module, c.name, c.words, false, c.convention);
    EXPECT_EQ(outcome.result, c.result) << c.name << " as " << word;
    EXPECT_EQ(outcome.bytesPushed, sizeof(ArgWord) * c.words.size()) << c.name << " as " << word;
    EXPECT_EQ(outcome.bytesRemoved, ByWordWidth(c.removed, c.removed64)) << c.name << " as " << word;
    EXPECT_EQ(outcome.stackBalanced, ByWordWidth(c.balanced, c.balanced64)) << c.name << " as " << word;
    EXPECT_FALSE(outcome.faulted) << c.name;
    ExpectNextCallWorks();
  }
}

// A fault is no balanced call, whatever the convention.
TEST_F(CallPrimitive, AFaultingCdeclCallIsNotBalanced) {
  CallOutcome outcome = CallExport(faults, "ReadViolation", {}, false, CallConvention::kCdecl);
  EXPECT_TRUE(outcome.faulted);
  EXPECT_FALSE(outcome.stackBalanced);
  ExpectNextCallWorks();
}

TEST_F(CallPrimitive, AFaultReportsWhereItHappenedAndWhatWasTouched) {
  struct Case {
    const char* name;
    std::vector<ArgWord> words;
    bool hasAccess;
    std::uintptr_t kind;
  };
  const Case cases[] = {
      {"ReadViolation", {}, true, 0},
      {"WriteViolation", {}, true, 1},
      {"Breakpoint", {}, false, 0},
      {"Divide", {7, 0}, false, 0},
  };
  for (const Case& c : cases) {
    CallOutcome outcome = CallExport(faults, c.name, c.words);
    ASSERT_TRUE(outcome.faulted) << c.name;
    EXPECT_EQ(outcome.bytesPushed, sizeof(ArgWord) * c.words.size()) << c.name;
    EXPECT_EQ(outcome.bytesRemoved, 0) << c.name;
    EXPECT_TRUE(InsideImage(faults, outcome.fault.address)) << c.name << std::hex << " at " << outcome.fault.address;
    EXPECT_EQ(outcome.fault.hasAccess, c.hasAccess) << c.name;
    if (c.hasAccess) {
      EXPECT_EQ(outcome.fault.accessKind, c.kind) << c.name;
      EXPECT_EQ(outcome.fault.accessTarget, 0x10u) << c.name;  // the address the fixture touches
    }
  }
  // A raised code happens inside the system's raiser, not in the module.
  CallOutcome raised = CallExport(faults, "RaiseCode", {0xE0A1B2C3u});
  ASSERT_TRUE(raised.faulted);
  EXPECT_NE(raised.fault.address, 0u);
  EXPECT_FALSE(InsideImage(faults, raised.fault.address));
  EXPECT_FALSE(raised.fault.hasAccess);

  // A jump to an unmapped address faults at that address, on reading the instruction there.
  CallOutcome wild = Real().Call(reinterpret_cast<EntryAddress>(0x10), nullptr, 0, CallConvention::kStdcall, false);
  ASSERT_TRUE(wild.faulted);
  EXPECT_EQ(wild.fault.code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(wild.fault.address, 0x10u);
  EXPECT_TRUE(wild.fault.hasAccess);
  EXPECT_EQ(wild.fault.accessTarget, 0x10u);
  ExpectNextCallWorks();
}

struct FaultCase {
  const char* name;
  std::vector<ArgWord> words;
  std::uint32_t code;
};

const FaultCase kFaults[] = {
    {"ReadViolation", {}, EXCEPTION_ACCESS_VIOLATION}, {"WriteViolation", {}, EXCEPTION_ACCESS_VIOLATION},
    {"Breakpoint", {}, EXCEPTION_BREAKPOINT},          {"Divide", {7, 0}, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {"RaiseCode", {0xE0A1B2C3u}, 0xE0A1B2C3u},         {"RaiseCode", {0x20000001u}, 0x20000001u},
};

TEST_F(CallPrimitive, EveryFaultComesBackWithItsCodeAndTheFrameIsGone) {
  for (const FaultCase& c : kFaults) {
    void* frameBefore = CurrentExceptionFrame();
    EXPECT_EQ(FaultCodeOf(faults, c.name, c.words), c.code) << c.name;
    EXPECT_EQ(CurrentExceptionFrame(), frameBefore) << c.name;
    ExpectNextCallWorks();
  }
}

TEST_F(CallPrimitive, ManyFaultsInARowLeaveTheProcessWorking) {
  for (int round = 0; round < 200; ++round) {
    const FaultCase& c = kFaults[round % (sizeof kFaults / sizeof kFaults[0])];
    ASSERT_EQ(FaultCodeOf(faults, c.name, c.words), c.code) << c.name << " in round " << round;
  }
  ExpectNextCallWorks();
  // C++ exceptions of our own still work after the recoveries.
  EXPECT_THROW(throw std::runtime_error("ours"), std::runtime_error);
}

TEST_F(CallPrimitive, FaultUnwindsTheCalleesOwnFrames) {
  ArgWord unwindsBefore = CallExport(faults, "OwnFrameUnwinds", {}).result;
  void* frameBefore = CurrentExceptionFrame();
  EXPECT_EQ(FaultCodeOf(faults, "FaultsInsideOwnFrame", {}), EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(CurrentExceptionFrame(), frameBefore);
  EXPECT_EQ(CallExport(faults, "OwnFrameUnwinds", {}).result, unwindsBefore + 1);
  ExpectNextCallWorks();
}

TEST_F(CallPrimitive, ExceptionsTheCalleeHandlesItselfStayInsideIt) {
  CallOutcome structured = CallExport(faults, "HandlesOwnStructuredException", {});
  EXPECT_EQ(structured.result, 1u);  // its own handler saw it once, and only it
  EXPECT_TRUE(structured.stackBalanced);
  CallOutcome cpp = CallExport(faults, "HandlesOwnCppException", {});
  EXPECT_EQ(cpp.result, 1u);
  EXPECT_TRUE(cpp.stackBalanced);
}

TEST_F(CallPrimitive, BreakBeforeCallWithoutDebuggerFaultsBeforeTheFunctionRuns) {
  ArgWord callsBefore = CallExport(arith, "CallCount", {}).result;
  void* frameBefore = CurrentExceptionFrame();
  EXPECT_EQ(FaultCodeOf(arith, "CountCall", {}, true), static_cast<std::uint32_t>(EXCEPTION_BREAKPOINT));
  EXPECT_EQ(CurrentExceptionFrame(), frameBefore);
  EXPECT_EQ(CallExport(arith, "CallCount", {}).result, callsBefore);
  EXPECT_EQ(CallExport(arith, "CountCall", {}).result, callsBefore + 1);
}

// Sets the head of the thread's structured exception frame list.
void SetExceptionFrame(void* frame) {
  reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList = static_cast<EXCEPTION_REGISTRATION_RECORD*>(frame);
}

// The 32-bit frame list at fs:[0] and the guard's own frame on it; x64 has neither.
bool HasFrameList() { return sizeof(void*) == 4; }

// A frame of the test's own for as long as it lives, whose handler continues after the
// exception it is given. An exception raised under it reaches it only through fs:[0], as an
// exception handled anywhere in the process must.
class OwnHandlerFrame {
 public:
  OwnHandlerFrame() {
    record_.handler = reinterpret_cast<void*>(&ContinueOwnCode);
    record_.next = CurrentExceptionFrame();
    __asm__ __volatile__("" ::: "memory");
    SetExceptionFrame(const_cast<void*>(static_cast<volatile void*>(&record_)));
  }
  ~OwnHandlerFrame() {
    SetExceptionFrame(record_.next);
    __asm__ __volatile__("" ::: "memory");
  }
  OwnHandlerFrame(const OwnHandlerFrame&) = delete;
  OwnHandlerFrame& operator=(const OwnHandlerFrame&) = delete;

  // Raises the frame's code; answers how often the handler has seen it.
  int RaiseAndCount() {
    handled = 0;
    RaiseException(kCode, 0, 0, nullptr);
    return handled;
  }

 private:
  static constexpr DWORD kCode = 0xE0000202;
  static int handled;
  static EXCEPTION_DISPOSITION __cdecl ContinueOwnCode(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
    if (record->ExceptionCode != kCode || (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE))
      return ExceptionContinueSearch;
    ++handled;
    return ExceptionContinueExecution;
  }
  struct {
    void* next;
    void* handler;
  } volatile record_;
};
int OwnHandlerFrame::handled = 0;

// The head of the frame list after a call: where it was before it. Put back when it is not,
// so that the test fails instead of the process.
void ExpectFrameListRestored(void* before, const std::string& how) {
  void* after = CurrentExceptionFrame();
  EXPECT_EQ(after, before) << how;
  if (after != before) SetExceptionFrame(before);
}

// A callee given fewer words than it takes writes its missing parameters above the pushed
// words, where the guard keeps its slack and, beyond it, its fault frame.
TEST_F(CallPrimitive, ACalleeWritingParametersItWasNotGivenLeavesTheExceptionChainWorking) {
  if (!HasFrameList()) GTEST_SKIP() << "x64: the caller removes the words, and no frame list lies above them";
  OwnHandlerFrame own;
  void* frameBefore = CurrentExceptionFrame();
  CallOutcome outcome = CallExport(stack, "WritesEight", {});
  EXPECT_EQ(outcome.result, 8u);
  EXPECT_FALSE(outcome.faulted);
  EXPECT_FALSE(outcome.stackBalanced);
  EXPECT_EQ(outcome.bytesRemoved, 32);
  ExpectFrameListRestored(frameBefore, "WritesEight given none");
  EXPECT_EQ(own.RaiseAndCount(), 1);
  ExpectNextCallWorks();
}

// Up to the slack's 64 words a callee writes nothing of the guard's; the 65th, 66th and 67th
// words above the pushed ones are the frame's link, handler and frame pointer. Written
// over, they make the call unbalanced, and the frame is unregistered from its kept link.
TEST_F(CallPrimitive, WritesAboveTheWordsStayInTheSlackOrMakeTheCallUnbalanced) {
  struct Case {
    ArgWord words;
    bool balanced;
  };
  if (!HasFrameList()) GTEST_SKIP() << "x64: the caller removes the words, and no frame list lies above them";
  const Case cases[] = {{0, true}, {8, true}, {64, true}, {65, false}, {66, false}, {67, false}};
  OwnHandlerFrame own;
  for (CallConvention convention : {CallConvention::kStdcall, CallConvention::kCdecl}) {
    for (const Case& c : cases) {
      bool stdcall = convention == CallConvention::kStdcall;
      const char* function = stdcall ? "WritesAbove" : "WritesAboveCdecl";
      std::string how = std::string(function) + "(" + std::to_string(c.words) + ")";
      void* frameBefore = CurrentExceptionFrame();
      CallOutcome outcome = CallExport(stack, function, {c.words}, false, convention);
      EXPECT_EQ(outcome.result, c.words) << how;
      EXPECT_FALSE(outcome.faulted) << how;
      EXPECT_EQ(outcome.bytesRemoved, stdcall ? 4 : 0) << how;
      EXPECT_EQ(outcome.stackBalanced, c.balanced) << how;
      ExpectFrameListRestored(frameBefore, how);
      EXPECT_EQ(own.RaiseAndCount(), 1) << how;
      ExpectNextCallWorks();
    }
  }
}

// An overflow uses up the stack's guard page; without it restored, the next overflow on the
// same thread is no exception at all. An overflow that is not caught can end the process
// (Wine ends it, answering 0), so the rounds run in a child process of their own, which
// leaves with kOverflowRoundsPassed only when every round came back and passed.
constexpr int kOverflowRoundsPassed = 42;
TEST_F(CallPrimitive, OverflowsInARowEachComeBackAsAFault) {
  // Wine's x64 exception setup needs more room than the guard page leaves ("stack overflow
  // 1936 bytes" from virtual_setup_exception) and ends the process at the first overflow,
  // whatever the thread's stack guarantee; Windows raises the exception there.
  if (sizeof(void*) == 8 && GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
    GTEST_SKIP() << "x64 under Wine: Wine ends the process at a stack overflow before any handler runs";
  }
  EXPECT_EXIT(
      {
        for (int round = 0; round < 3; ++round) {
          void* frameBefore = CurrentExceptionFrame();
          EXPECT_EQ(FaultCodeOf(faults, "OverflowsTheStack", {}), static_cast<std::uint32_t>(EXCEPTION_STACK_OVERFLOW))
              << "round " << round;
          ExpectFrameListRestored(frameBefore, "overflow");
          ExpectNextCallWorks();
        }
        std::fflush(stdout);
        std::_Exit(HasFailure() ? 1 : kOverflowRoundsPassed);
      },
      testing::ExitedWithCode(kOverflowRoundsPassed), "");
}

TEST_F(CallPrimitive, LoaderFindsExportsByExactName) {
  EXPECT_NE(arith.Export("NoArgs"), nullptr);
  EXPECT_EQ(arith.Export("noargs"), nullptr);
  EXPECT_EQ(arith.Export("NoArgs@0"), nullptr);
  EXPECT_EQ(arith.Export(""), nullptr);
}

TEST_F(CallPrimitive, LoaderFindsLoadedModulesByFileName) {
  EXPECT_EQ(Real().FindLoadedModule("zelk_arith.dll"), arith.Handle());
  EXPECT_NE(Real().FindLoadedModule("kernel32.dll"), nullptr);
  EXPECT_EQ(Real().FindLoadedModule("zelk_not_a_module.dll"), nullptr);
  EXPECT_EQ(Real().FindLoadedModule(""), nullptr);
  EXPECT_EQ(Real().LoadModule(FixturePath("zelk_not_a_module.dll").c_str()), nullptr);
}

}  // namespace
