#include <windows.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ActionLog.h"
#include "base/CalleeFault.h"
#include "base/ZelkException.h"
#include "call/FunctionCall.h"
#include "invoke/Invoke.h"
#include "invoke/InvokePlatform.h"
#include "invoke/LoadedTestModule.h"
#include "support/ForwardingInstaller.h"
#include "support/RaisedFailure.h"
#include "support/TestSession.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The real loader and call, with the loader's traffic recorded.
class RecordingPlatform final : public InvokePlatform {
 public:
  // The override takes effect for the lifetime of this object, so a recorder has to exist before
  // the Invoke it is to observe.
  RecordingPlatform() : override_(*this) {}

  ModuleHandle FindLoadedModule(const char* fileName) override { return real_.FindLoadedModule(fileName); }
  ModuleHandle LoadModule(const char* path, DependencySearch search, ModuleLoadError& error) override {
    loads.push_back(path);
    return real_.LoadModule(path, search, error);
  }
  EntryAddress FindExport(ModuleHandle module, const char* name) override { return real_.FindExport(module, name); }
  void ReleaseModule(ModuleHandle module) override {
    releases.push_back(module);
    real_.ReleaseModule(module);
  }
  CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count, CallConvention convention,
                   bool breakBeforeCall) override {
    return real_.Call(entry, words, count, convention, breakBeforeCall);
  }
  bool CopyText(ArgWord address, char* buffer, std::size_t size) override {
    return real_.CopyText(address, buffer, size);
  }
  bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) override {
    return real_.CopyWideText(address, buffer, size);
  }

  // Paths in the order of the load requests, exactly as they were passed in; the forward slash
  // test relies on that.
  std::vector<std::string> loads;
  std::vector<ModuleHandle> releases;

 private:
  // Members are initialised in declaration order, so the real platform is fetched before override_
  // puts this object in place. With the two swapped, the lookup would run with the override
  // already active.
  InvokePlatform& real_ = InvokePlatform::Platform();
  // Declared last, therefore destroyed first: the override ends while the lists and the real
  // platform reference are still usable.
  Seam<InvokePlatform>::Override override_;
};

// GetModuleHandleA does not add a reference, so asking does not itself keep the module loaded.
bool IsLoaded(const char* fileName) { return GetModuleHandleA(fileName) != nullptr; }

// x64 has one calling convention, whatever the Convention word says.
constexpr bool kOneConvention = sizeof(void*) == 8;

// Lets go of a module that a failed call left loaded, once the test knows that none of its
// code runs any more, so that the next case loads it afresh.
void ReleaseKeptModule(const char* fileName) {
  // No reference is taken here, so the single FreeLibrary below gives back the one that the failed
  // call's load left behind. If that was not the last one, the expectation after it fails. With no
  // such module loaded, the function does nothing and passes.
  HMODULE kept = GetModuleHandleA(fileName);
  if (kept) FreeLibrary(kept);
  EXPECT_FALSE(IsLoaded(fileName)) << fileName;
}

// An ordinary call after a failed one works.
void ExpectNextInvocationWorks(const char* after) {
  CFunctionCall next(0);
  next.modulePath = FixturePath("zelk_arith.dll");
  next.functionName = "Digits2";
  next.AddArgument("in, 5, NUMBER");
  next.AddArgument("in, 6, NUMBER");
  EXPECT_EQ(InvokeCall(next), 0) << "after " << after;
  EXPECT_EQ(next.ResultWord(), 0x56u) << "after " << after;
}

class RealInvoke : public testing::Test {
 protected:
  // A descriptor for an export of a fixture module, with the given argument entries.
  void Describe(const char* module, const char* function, std::vector<const char*> arguments = {}) {
    // The convention is not set here, so a described call runs with the default one.
    call.modulePath = FixturePath(module);
    call.functionName = function;
    for (const char* entry : arguments) call.AddArgument(entry);
  }

  CZelkException InvokeFailure() {
    return RaisedFailure([&] { InvokeCall(call); });
  }

  // Declared before call, so the recorder is in place before the descriptor is built and is still
  // there when it is destroyed.
  RecordingPlatform platform;
  CFunctionCall call{0};
};

TEST_F(RealInvoke, CallsWithEachNumberOfParametersInOrderAndReleasesTheModule) {
  struct Case {
    const char* function;
    std::vector<const char*> arguments;
    ArgWord result;
  };
  const Case cases[] = {
      {"NoArgs", {}, 0x600D},
      {"Digits1", {"in, 9, NUMBER"}, 0x9},
      {"Digits2", {"in, 1, NUMBER", "in, 2, NUMBER"}, 0x12},
      {"Digits3", {"in, 3, NUMBER", "in, 0x2, NUMBER", "in, 1, NUMBER"}, 0x321},
      {"Digits6",
       {"in, 1, NUMBER", "in, 2, NUMBER", "in, 3, NUMBER", "in, 4, NUMBER", "in, 5, NUMBER", "in, 6, NUMBER"},
       0x123456},
      {"Echo", {"in, -1, NUMBER"}, 0xFFFFFFFFu},
  };
  ASSERT_FALSE(IsLoaded("zelk_arith.dll"));
  for (const Case& c : cases) {
    RecordingPlatform recording;
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_arith.dll");
    one.functionName = c.function;
    for (const char* entry : c.arguments) one.AddArgument(entry);
    EXPECT_EQ(InvokeCall(one), 0) << c.function;
    EXPECT_EQ(one.ResultWord(), c.result) << c.function;
    EXPECT_THAT(recording.loads, ElementsAre(FixturePath("zelk_arith.dll"))) << c.function;
    EXPECT_EQ(recording.releases.size(), 1u) << c.function;
    EXPECT_FALSE(IsLoaded("zelk_arith.dll")) << c.function;
  }
}

// The Convention word of the description, with the real call: the right word calls the
// function and releases the module; the wrong one lets it run and fails the stack test.
TEST_F(RealInvoke, TheDescribedConventionIsTheOneTheStackIsCheckedAgainst) {
  struct Case {
    const char* word;
    const char* function;
    std::vector<const char*> arguments;
    ArgWord result;  // the word the function returned; 0 when the stack test fails
    bool balanced;
  };
  const std::vector<const char*> three = {"in, 1, NUMBER", "in, 2, NUMBER", "in, 3, NUMBER"};
  const Case cases[] = {
      {"cdecl", "CdeclDigits3", three, 0x123, true},
      {"cdecl",
       "CdeclDigits6",
       {"in, 6, NUMBER", "in, 5, NUMBER", "in, 4, NUMBER", "in, 3, NUMBER", "in, 2, NUMBER", "in, 1, NUMBER"},
       0x654321,
       true},
      {"cdecl", "CdeclNoArgs", {}, 0xCDEC, true},
      {"stdcall", "StdcallDigits3", three, 0x123, true},
      {"", "StdcallDigits3", three, 0x123, true},
      {"stdcall", "CdeclDigits3", three, 0, false},
      {"", "CdeclDigits3", three, 0, false},
      {"cdecl", "StdcallDigits3", three, 0, false},
  };
  for (const Case& c : cases) {
    RecordingPlatform recording;
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_cdecl.dll");
    one.functionName = c.function;
    one.SetConvention(c.word);
    for (const char* entry : c.arguments) one.AddArgument(entry);
    // x64 has one convention: there every word calls the function the same way.
    if (c.balanced || kOneConvention) {
      EXPECT_EQ(InvokeCall(one), 0) << c.function << " as '" << c.word << "'";
    } else {
      CZelkException failure = RaisedFailure([&] { InvokeCall(one); });
      EXPECT_EQ(failure.kind, FAIL_CORRUPTED_STACK) << c.function << " as '" << c.word << "'";
      EXPECT_STREQ(failure.text.c_str(), c.function);
    }
    EXPECT_EQ(one.ResultWord(), c.balanced || !kOneConvention ? c.result : 0x123u)
        << c.function << " as '" << c.word << "'";
    // A module whose call failed the stack test stays loaded.
    const bool failed = !c.balanced && !kOneConvention;
    EXPECT_EQ(recording.releases.size(), failed ? 0u : 1u) << c.function;
    EXPECT_EQ(IsLoaded("zelk_cdecl.dll"), failed) << c.function;
    ReleaseKeptModule("zelk_cdecl.dll");
  }
}

TEST_F(RealInvoke, ZeroReturnAnswersOne) {
  Describe("zelk_arith.dll", "ReturnZero");
  EXPECT_EQ(InvokeCall(call), 1);
  EXPECT_EQ(call.ResultWord(), 0u);
}

TEST_F(RealInvoke, ModuleAlreadyInTheProcessIsCalledByItsBareName) {
  call.modulePath = "kernel32.dll";
  call.functionName = "GetCurrentProcessId";
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_EQ(call.ResultWord(), GetCurrentProcessId());
  EXPECT_THAT(platform.loads, IsEmpty());
  EXPECT_THAT(platform.releases, IsEmpty());
}

// A bare name finds the module of that name that the process has loaded; a full path names
// its file, which is loaded (finding the module when it is that file) and released.
TEST_F(RealInvoke, ABareNameFindsTheLoadedModuleAndAFullPathItsOwnFile) {
  LoadedTestModule arith("zelk_arith.dll");
  ASSERT_NE(arith.Handle(), nullptr);
  call.modulePath = "zelk_arith.dll";
  call.functionName = "Digits2";
  call.AddArgument("in, 4, NUMBER");
  call.AddArgument("in, 2, NUMBER");
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_EQ(call.ResultWord(), 0x42u);
  EXPECT_THAT(platform.loads, IsEmpty());
  EXPECT_THAT(platform.releases, IsEmpty());

  CFunctionCall byPath(0);
  byPath.modulePath = FixturePath("zelk_arith.dll");
  byPath.functionName = "Digits2";
  byPath.AddArgument("in, 4, NUMBER");
  byPath.AddArgument("in, 3, NUMBER");
  EXPECT_EQ(InvokeCall(byPath), 0);
  EXPECT_EQ(byPath.ResultWord(), 0x43u);
  EXPECT_THAT(platform.loads, ElementsAre(byPath.modulePath));
  EXPECT_EQ(platform.releases.size(), 1u);
  EXPECT_TRUE(IsLoaded("zelk_arith.dll"));

  CFunctionCall elsewhere(0);
  elsewhere.modulePath = "Z:\\no\\such\\folder\\zelk_arith.dll";
  elsewhere.functionName = "Digits2";
  EXPECT_EQ(RaisedFailure([&] { InvokeCall(elsewhere); }).kind, FAIL_FILE_NOT_FOUND);
}

TEST_F(RealInvoke, ForwardSlashPathIsLoadedAndReleased) {
  std::string path = FixturePath("zelk_arith.dll");
  for (char& c : path)
    if (c == '\\') c = '/';
  call.modulePath = path;
  call.functionName = "NoArgs";
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_EQ(call.ResultWord(), 0x600Du);
  EXPECT_THAT(platform.loads, ElementsAre(path));
  EXPECT_EQ(platform.releases.size(), 1u);
  EXPECT_FALSE(IsLoaded("zelk_arith.dll"));
}

TEST_F(RealInvoke, MissingModuleFailsWithItsPath) {
  call.modulePath = FixturePath("zelk_missing.dll");
  call.functionName = "NoArgs";
  CZelkException failure = InvokeFailure();
  EXPECT_EQ(failure.kind, FAIL_FILE_NOT_FOUND);
  // The text is the whole path as described, not just the file name.
  EXPECT_EQ(failure.text.c_str(), FixturePath("zelk_missing.dll"));
}

TEST_F(RealInvoke, ExportNameIsCaseSensitiveAndTheModuleIsReleased) {
  // The export is spelled NoArgs. The load succeeds and only the lookup fails, so no code of the
  // module's function has run and the module is released, unlike after a failure inside the call.
  Describe("zelk_arith.dll", "noargs");
  CZelkException failure = InvokeFailure();
  EXPECT_EQ(failure.kind, FAIL_NO_ENTRY_POINT);
  EXPECT_STREQ(failure.text.c_str(), "noargs");
  EXPECT_EQ(platform.releases.size(), 1u);
  EXPECT_FALSE(IsLoaded("zelk_arith.dll"));
}

// A module loaded for the call stays loaded after the failure: code of it may still run.
TEST_F(RealInvoke, UnbalancedCalleesFailWithCorruptedStackAfterRunningToTheirEnd) {
  struct Case {
    const char* function;
    std::vector<const char*> arguments;
  };
  const Case cases[] = {
      {"LeavesTwo", {"in, 20, NUMBER", "in, 22, NUMBER"}},
      {"TakesThree", {"in, 20, NUMBER", "in, 22, NUMBER"}},
  };
  for (const Case& c : cases) {
    RecordingPlatform recording;
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_stack.dll");
    one.functionName = c.function;
    for (const char* entry : c.arguments) one.AddArgument(entry);
    try {
      InvokeCall(one);
      ADD_FAILURE() << c.function << " passed the stack test";
    } catch (const CZelkException& failure) {
      EXPECT_EQ(failure.kind, FAIL_CORRUPTED_STACK) << c.function;
      EXPECT_STREQ(failure.text.c_str(), c.function);
    }
    EXPECT_EQ(one.ResultWord(), 0u) << c.function;
    EXPECT_THAT(recording.releases, IsEmpty()) << c.function;
    EXPECT_TRUE(IsLoaded("zelk_stack.dll")) << c.function;
    ReleaseKeptModule("zelk_stack.dll");

    // Held by the test, the module keeps its state across the call: it ran to its end.
    LoadedTestModule stack("zelk_stack.dll");
    CFunctionCall held(0);
    held.modulePath = FixturePath("zelk_stack.dll");
    held.functionName = c.function;
    for (const char* entry : c.arguments) held.AddArgument(entry);
    EXPECT_THROW(InvokeCall(held), CZelkException) << c.function;
    EXPECT_TRUE(IsLoaded("zelk_stack.dll")) << c.function;
    EXPECT_EQ(
        InvokePlatform::Platform().Call(stack.Export("LastSum"), nullptr, 0, CallConvention::kStdcall, false).result,
        42u)
        << c.function;
    // The call loaded the module by its path, a reference of its own, which the failed call
    // keeps: given back here, so that the test's is the last.
    FreeLibrary(static_cast<HMODULE>(stack.Handle()));
  }
}

// Writing its parameters over the guard's fault frame (beyond the slack) or taking more
// words than it was given: the same corrupted stack, and the frame list as it was.
TEST_F(RealInvoke, CalleesWritingAboveTheirWordsFailWithCorruptedStack) {
  struct Case {
    const char* function;
    std::vector<const char*> arguments;
  };
  if (kOneConvention) GTEST_SKIP() << "x64: the caller removes the words, and no frame list lies above them";
  const Case cases[] = {{"WritesAbove", {"in, 65, NUMBER"}}, {"WritesAbove", {"in, 67, NUMBER"}}, {"WritesEight", {}}};
  for (const Case& c : cases) {
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_stack.dll");
    one.functionName = c.function;
    for (const char* entry : c.arguments) one.AddArgument(entry);
    void* frameBefore = CurrentExceptionFrame();
    CZelkException failure = RaisedFailure([&] { InvokeCall(one); });
    EXPECT_EQ(failure.kind, FAIL_CORRUPTED_STACK) << c.function;
    EXPECT_STREQ(failure.text.c_str(), c.function);
    EXPECT_EQ(CurrentExceptionFrame(), frameBefore) << c.function;
    ReleaseKeptModule("zelk_stack.dll");
  }
}

TEST_F(RealInvoke, FaultsLeaveAsCalleeFaultAndTheNextInvocationWorks) {
  struct Case {
    const char* function;
    std::vector<const char*> arguments;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"ReadViolation", {}, EXCEPTION_ACCESS_VIOLATION},
      {"WriteViolation", {}, EXCEPTION_ACCESS_VIOLATION},
      {"Breakpoint", {}, EXCEPTION_BREAKPOINT},
      {"Divide", {"in, 7, NUMBER", "in, 0, NUMBER"}, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {"RaiseCode", {"in, 0xE0A1B2C3, NUMBER"}, 0xE0A1B2C3u},
  };
  for (const Case& c : cases) {
    RecordingPlatform recording;
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_faults.dll");
    one.functionName = c.function;
    for (const char* entry : c.arguments) one.AddArgument(entry);
    void* frameBefore = CurrentExceptionFrame();
    try {
      InvokeCall(one);
      ADD_FAILURE() << c.function << " did not fault";
    } catch (const CalleeFault& fault) {
      EXPECT_EQ(fault.code, c.code) << c.function;
    }
    EXPECT_EQ(CurrentExceptionFrame(), frameBefore) << c.function;
    EXPECT_EQ(one.ResultWord(), 0u) << c.function;
    EXPECT_THAT(recording.releases, IsEmpty()) << c.function;
    EXPECT_TRUE(IsLoaded("zelk_faults.dll")) << c.function;
    ReleaseKeptModule("zelk_faults.dll");

    ExpectNextInvocationWorks(c.function);
  }
}

// Before the module was kept, the thread ran on in unmapped code and the process died.
TEST_F(RealInvoke, ModuleOfAFailedCallStaysLoadedSoThatItsThreadRunsToItsEnd) {
  struct Case {
    const char* function;
    std::vector<const char*> arguments;
    bool faults;
  };
  const Case cases[] = {
      {"StartsThreadThenFaults", {}, true},
      {"StartsThreadThenLeavesArguments", {"in, 1, NUMBER", "in, 2, NUMBER"}, false},
  };
  for (const Case& c : cases) {
    // x64 has one convention: a cdecl callee leaves the stack as it should.
    if (kOneConvention && !c.faults) continue;
    ASSERT_FALSE(IsLoaded("zelk_threads.dll")) << c.function;
    RecordingPlatform recording;
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_threads.dll");
    one.functionName = c.function;
    for (const char* entry : c.arguments) one.AddArgument(entry);
    bool faulted = false;
    try {
      InvokeCall(one);
      ADD_FAILURE() << c.function << " did not fail";
    } catch (const CalleeFault&) {
      faulted = true;
    } catch (const CZelkException& failure) {
      EXPECT_EQ(failure.kind, FAIL_CORRUPTED_STACK) << c.function;
    }
    EXPECT_EQ(faulted, c.faults) << c.function;
    EXPECT_THAT(recording.loads, ElementsAre(FixturePath("zelk_threads.dll"))) << c.function;
    EXPECT_THAT(recording.releases, IsEmpty()) << c.function;

    HMODULE kept = GetModuleHandleA("zelk_threads.dll");
    ASSERT_NE(kept, nullptr) << c.function;
    auto threadEnded =
        reinterpret_cast<DWORD(__stdcall*)(DWORD)>(reinterpret_cast<void*>(GetProcAddress(kept, "ThreadEnded")));
    ASSERT_NE(threadEnded, nullptr);
    EXPECT_EQ(threadEnded(10000), 1u) << c.function << ": its thread did not run to its end";
    ReleaseKeptModule("zelk_threads.dll");

    ExpectNextInvocationWorks(c.function);
  }
}

// A text buffer ends where a page that cannot be touched begins: a callee that fills it
// returns, one that writes a single unit more faults at the buffer's end, inside the call,
// before it reaches the next argument.
TEST_F(RealInvoke, WritingPastATextArgumentFaultsAtItsEnd) {
  struct Case {
    const char* module;
    const char* function;
    const char* type;
    std::size_t unitSize;
    const char* count;
    bool faults;
  };
  const Case cases[] = {
      {"zelk_text.dll", "FillText", "STRING", 1, "1024", false},
      {"zelk_text.dll", "FillText", "STRING", 1, "1025", true},
      {"zelk_wide.dll", "WideFill", "WSTRING", 2, "1024", false},
      {"zelk_wide.dll", "WideFill", "WSTRING", 2, "1025", true},
  };
  for (const Case& c : cases) {
    std::string how = std::string(c.function) + " " + c.count;
    CFunctionCall one(0);
    one.modulePath = FixturePath(c.module);
    one.functionName = c.function;
    one.AddArgument((std::string("in, \"abc\", ") + c.type).c_str());
    one.AddArgument((std::string("in, ") + c.count + ", NUMBER").c_str());
    const std::uintptr_t bufferEnd = one.ArgumentWords()[0] + 1024 * c.unitSize;
    if (!c.faults) {
      EXPECT_EQ(InvokeCall(one), 0) << how;
      EXPECT_EQ(one.ResultWord(), 1024u) << how;
      continue;
    }
    try {
      InvokeCall(one);
      ADD_FAILURE() << how << " wrote past the buffer unnoticed";
    } catch (const CalleeFault& fault) {
      EXPECT_EQ(fault.code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION)) << how;
      EXPECT_TRUE(fault.hasAccess) << how;
      EXPECT_EQ(fault.accessKind, 1u) << how << ": a write";
      EXPECT_EQ(fault.accessTarget, bufferEnd) << how;
    }
    // A module whose call faulted stays loaded.
    EXPECT_TRUE(IsLoaded(c.module)) << how;
    ReleaseKeptModule(c.module);
  }
}

TEST_F(RealInvoke, CalleeHandlingItsOwnExceptionsReturnsNormally) {
  for (const char* function : {"HandlesOwnStructuredException", "HandlesOwnCppException"}) {
    CFunctionCall one(0);
    one.modulePath = FixturePath("zelk_faults.dll");
    one.functionName = function;
    EXPECT_EQ(InvokeCall(one), 0) << function;
    EXPECT_EQ(one.ResultWord(), 1u) << function;
  }
}

// Calls that need a real session: out-arguments and returned texts go to properties.
class RealInvokeWithSession : public testing::Test {
 protected:
  // Built anew for each test, so properties set in one are not seen by the next.
  TestSession session{"session.msi"};
};

TEST_F(RealInvokeWithSession, CalleeWritesIntoStringAndPointerArguments) {
  session.SetProperty("TEXTARG", "abc");
  session.SetProperty("CELLARG", "20");
  CFunctionCall call(session.Handle());
  call.modulePath = FixturePath("zelk_text.dll");
  call.functionName = "ExtendText";
  call.AddArgument("inout, [TEXTARG], STRING");
  call.AddArgument("inout, [CELLARG], POINTER");
  EXPECT_EQ(InvokeCall(call), 0);
  call.WriteBack();
  EXPECT_EQ(session.Property("TEXTARG"), "abc+callee");
  EXPECT_EQ(session.Property("CELLARG"), "41");
}

TEST_F(RealInvokeWithSession, StringResultInsideTheModuleOutlivesItsRelease) {
  ASSERT_FALSE(IsLoaded("zelk_text.dll"));
  CFunctionCall call(session.Handle());
  call.modulePath = FixturePath("zelk_text.dll");
  call.functionName = "StaticText";
  call.SetReturn("[RESULTTEXT], STRING");
  EXPECT_EQ(InvokeCall(call), 0);
  // The image the text lived in is gone before the write-back reads it.
  ASSERT_FALSE(IsLoaded("zelk_text.dll"));
  call.WriteBack();
  EXPECT_EQ(session.Property("RESULTTEXT"), "text inside zelk_text");
}

// A returned text longer than the 1023 characters a property gets is cut to them, and the
// result's log line says so; one that fits says nothing of the kind.
TEST_F(RealInvokeWithSession, ALongerTextResultIsCutAndTheLogLineSaysSo) {
  struct Case {
    const char* function;
    const char* type;
    int length;
    bool cut;
  };
  const Case cases[] = {
      {"RepeatedText", "STRING", 0, false},        {"RepeatedText", "STRING", 1022, false},
      {"RepeatedText", "STRING", 1023, false},     {"RepeatedText", "STRING", 1024, true},
      {"RepeatedText", "STRING", 5000, true},      {"RepeatedWideText", "WSTRING", 1023, false},
      {"RepeatedWideText", "WSTRING", 1024, true},
  };
  ForwardingInstaller installer;
  for (const Case& c : cases) {
    std::string how = std::string(c.function) + "(" + std::to_string(c.length) + ")";
    CFunctionCall call(session.Handle());
    call.modulePath = FixturePath("zelk_text.dll");
    call.functionName = c.function;
    call.SetReturn((std::string("[RESULTTEXT], ") + c.type).c_str());
    call.AddArgument(("in, " + std::to_string(c.length) + ", NUMBER").c_str());
    installer.infoMessages.clear();
    {
      ActionLog log(session.Handle(), "DLL1");
      EXPECT_EQ(InvokeCall(call), 0) << how;
    }
    call.WriteBack();
    EXPECT_EQ(session.Property("RESULTTEXT"), std::string(std::min(c.length, 1023), 'r')) << how;
    std::vector<std::string> returned;
    for (const std::string& line : installer.infoMessages)
      if (line.find(" returned ") != std::string::npos) returned.push_back(line);
    ASSERT_THAT(returned, testing::SizeIs(1)) << how;
    EXPECT_EQ(returned[0].find("longer than 1023 characters and is cut") != std::string::npos, c.cut)
        << how << ": " << returned[0];
  }
}

TEST_F(RealInvokeWithSession, UnreadableStringResultFailsAsACalleeFaultAtWriteBack) {
  session.SetProperty("RESULTTEXT", "before");
  CFunctionCall call(session.Handle());
  call.modulePath = FixturePath("zelk_text.dll");
  call.functionName = "UnreadableText";
  call.SetReturn("[RESULTTEXT], STRING");
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_THROW(call.WriteBack(), CalleeFault);
  EXPECT_EQ(session.Property("RESULTTEXT"), "before");
}

}  // namespace
