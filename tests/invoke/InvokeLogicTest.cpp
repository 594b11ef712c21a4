#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/CalleeFault.h"
#include "base/ZelkException.h"
#include "call/FunctionCall.h"
#include "invoke/Invoke.h"
#include "support/FakeInvokePlatform.h"
#include "support/RaisedFailure.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Made-up values that serve only to be told apart: Handle(2) is 0x2000 and Entry(2) is 0x201.
// Entries are odd, so none equals a handle; n starts at 1 because Handle(0) would be null.
ModuleHandle Handle(int n) { return reinterpret_cast<ModuleHandle>(0x1000 * n); }
EntryAddress Entry(int n) { return reinterpret_cast<EntryAddress>(0x100 * n + 1); }

class InvokeLogic : public testing::Test {
 protected:
  InvokeLogic() : call(0) {
    call.modulePath = "C:\\Modules\\m.dll";
    call.functionName = "Run";
  }

  // The module can be loaded from the descriptor's path and exports functionName.
  void MakeLoadable() {
    // loadable is keyed by the whole path, while alreadyLoaded is keyed by the file name alone.
    fake.loadable[call.modulePath] = Handle(1);
    fake.exports[{Handle(1), call.functionName}] = Entry(1);
  }

  // InvokeCall, expecting a CZelkException; gives it back.
  CZelkException InvokeFailure() {
    return RaisedFailure([&] { InvokeCall(call); });
  }

  // Declared before call, so it is built first and destroyed last and is in place for as long as
  // call lives.
  FakeInvokePlatform fake;
  CFunctionCall call;
};

// A full path names one file, which its load finds, loaded or not: only another path is
// looked up among the loaded modules first, by the text after its last backslash.
TEST_F(InvokeLogic, LooksUpOnlyAPathThatIsNoFullPathByTheTextAfterTheLastBackslash) {
  struct Case {
    const char* path;
    const char* lookup;  // none for a full path
  };
  const Case cases[] = {
      {"C:\\Modules\\m.dll", nullptr},       {"C:/Modules/m.dll", nullptr}, {"C:\\a/b\\c/m.dll", nullptr},
      {"\\\\server\\share\\m.dll", nullptr}, {"C:\\Modules\\", nullptr},    {"m.dll", "m.dll"},
      {"sub/dir\\m.dll", "m.dll"},           {"sub/m.dll", "sub/m.dll"},    {"Modules\\", ""},
  };
  for (const Case& c : cases) {
    FakeInvokePlatform platform;
    CFunctionCall one(0);
    one.modulePath = c.path;
    one.functionName = "Run";
    platform.loadable[c.path] = Handle(1);
    platform.exports[{Handle(1), "Run"}] = Entry(1);
    InvokeCall(one);
    if (c.lookup)
      EXPECT_THAT(platform.lookups, ElementsAre(c.lookup)) << c.path;
    else
      EXPECT_THAT(platform.lookups, IsEmpty()) << c.path;
    // Not found by file name, so loaded from the whole path.
    EXPECT_THAT(platform.loads, ElementsAre(c.path)) << c.path;
  }
}

TEST_F(InvokeLogic, AModuleLoadedAlreadyByTheNameIsUsedWithoutLoadOrRelease) {
  call.modulePath = "m.dll";
  fake.alreadyLoaded["m.dll"] = Handle(2);
  fake.exports[{Handle(2), "Run"}] = Entry(2);
  fake.loadable[call.modulePath] = Handle(1);  // would be another copy: must not be taken
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_THAT(fake.loads, IsEmpty());
  EXPECT_THAT(fake.releases, IsEmpty());
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].entry, Entry(2));
}

// The file that a full path names is the one called, also where a module of its name is
// loaded from elsewhere: the loader finds it itself when it is loaded, and counts a reference.
TEST_F(InvokeLogic, AFullPathIsLoadedWithoutALookupByName) {
  fake.alreadyLoaded["m.dll"] = Handle(2);
  fake.exports[{Handle(2), "Run"}] = Entry(2);
  MakeLoadable();
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_THAT(fake.lookups, IsEmpty());
  EXPECT_THAT(fake.loads, ElementsAre("C:\\Modules\\m.dll"));
  EXPECT_THAT(fake.releases, ElementsAre(Handle(1)));
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].entry, Entry(1));
}

TEST_F(InvokeLogic, ModuleLoadedHereIsReleasedAfterABalancedCall) {
  MakeLoadable();
  fake.outcome = {0x1234, true};
  EXPECT_EQ(InvokeCall(call), 0);
  EXPECT_THAT(fake.loads, ElementsAre("C:\\Modules\\m.dll"));
  EXPECT_THAT(fake.releases, ElementsAre(Handle(1)));
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].entry, Entry(1));
  EXPECT_FALSE(fake.calls[0].breakBeforeCall);
  EXPECT_EQ(call.ResultWord(), 0x1234u);
}

// The text is the whole path, not the file name used for the lookup.
TEST_F(InvokeLogic, ModuleThatCannotBeLoadedFailsWithTheWholePath) {
  call.modulePath = "C:\\No Such Folder\\missing.dll";
  CZelkException failure = InvokeFailure();
  EXPECT_EQ(failure.kind, FAIL_FILE_NOT_FOUND);
  EXPECT_STREQ(failure.text.c_str(), "C:\\No Such Folder\\missing.dll");
  EXPECT_THAT(fake.releases, IsEmpty());
  EXPECT_THAT(fake.calls, IsEmpty());
}

TEST_F(InvokeLogic, MissingExportInAModuleLoadedHereReleasesItAndNamesTheFunction) {
  fake.loadable[call.modulePath] = Handle(1);
  // Export names match exactly, so "run" does not serve for "Run".
  fake.exports[{Handle(1), "run"}] = Entry(1);  // letter case differs
  CZelkException failure = InvokeFailure();
  EXPECT_EQ(failure.kind, FAIL_NO_ENTRY_POINT);
  EXPECT_STREQ(failure.text.c_str(), "Run");
  EXPECT_THAT(fake.releases, ElementsAre(Handle(1)));
  EXPECT_THAT(fake.calls, IsEmpty());
}

TEST_F(InvokeLogic, MissingExportInAnAlreadyLoadedModuleLeavesItLoaded) {
  call.modulePath = "m.dll";
  fake.alreadyLoaded["m.dll"] = Handle(2);
  CZelkException failure = InvokeFailure();
  EXPECT_EQ(failure.kind, FAIL_NO_ENTRY_POINT);
  EXPECT_STREQ(failure.text.c_str(), "Run");
  EXPECT_THAT(fake.releases, IsEmpty());
  EXPECT_THAT(fake.loads, IsEmpty());
}

// A module loaded for the call stays loaded after a failed call: code of it may still run.
TEST_F(InvokeLogic, UnbalancedStackFailsWithoutStoringTheResultAndKeepsTheModule) {
  MakeLoadable();
  // The 77 must be dropped: after an unbalanced call ResultWord still gives 0.
  fake.outcome = {77, false};
  CZelkException failure = InvokeFailure();
  EXPECT_EQ(failure.kind, FAIL_CORRUPTED_STACK);
  EXPECT_STREQ(failure.text.c_str(), "Run");
  EXPECT_THAT(fake.releases, IsEmpty());
  EXPECT_EQ(call.ResultWord(), 0u);
  EXPECT_EQ(fake.calls.size(), 1u);

  // The second round finds the same module already loaded, which must not lead to a release
  // either.
  fake.alreadyLoaded["m.dll"] = Handle(1);
  InvokeFailure();
  EXPECT_THAT(fake.releases, IsEmpty());
}

TEST_F(InvokeLogic, AFaultLeavesAsCalleeFaultWithItsParticulars) {
  MakeLoadable();
  fake.outcome.faulted = true;
  fake.outcome.stackBalanced = false;
  fake.outcome.result = 0;
  fake.outcome.fault = CalleeFault{0xC0000005u, 0x10001234u, true, 1, 0x5A5A0000u};
  try {
    InvokeCall(call);
    ADD_FAILURE() << "no fault";
  } catch (const CalleeFault& fault) {
    EXPECT_EQ(fault.code, 0xC0000005u);
    EXPECT_EQ(fault.address, 0x10001234u);
    EXPECT_TRUE(fault.hasAccess);
    EXPECT_EQ(fault.accessKind, 1u);
    EXPECT_EQ(fault.accessTarget, 0x5A5A0000u);
  }
  EXPECT_EQ(call.ResultWord(), 0u);
  EXPECT_THAT(fake.releases, IsEmpty());
}

TEST_F(InvokeLogic, ZeroResultAnswersOneAndAnyOtherAnswersZero) {
  struct Case {
    ArgWord result;
    int answer;
  };
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{0xFFFFFFFFu, 0}, Case{0x80000000u, 0}, Case{0x00401000u, 0}}) {
    FakeInvokePlatform platform;
    CFunctionCall one(0);
    one.modulePath = "m.dll";
    one.functionName = "Run";
    one.SetReturn("void");
    platform.alreadyLoaded["m.dll"] = Handle(2);
    platform.exports[{Handle(2), "Run"}] = Entry(2);
    platform.outcome = {c.result, true};
    EXPECT_EQ(InvokeCall(one), c.answer) << std::hex << c.result;
    EXPECT_EQ(one.ResultWord(), c.result);
  }
}

TEST_F(InvokeLogic, PushesTheArgumentWordsAsGivenArg0First) {
  MakeLoadable();
  call.AddArgument("in, 7, NUMBER");
  call.AddArgument("in, 0x10, NUMBER");
  call.AddArgument("in, 0, null_pointer");
  call.AddArgument("in, -1, NUMBER");
  InvokeCall(call);
  ASSERT_EQ(fake.calls.size(), 1u);
  // -1 is every bit of the word: 32 in Zelk.dll, 64 in Zelk64.dll.
  EXPECT_THAT(fake.calls[0].words, ElementsAre(7u, 0x10u, 0u, ~ArgWord{0}));
  EXPECT_EQ(fake.calls[0].words, call.ArgumentWords());
}

// The platform gets the convention as a value (a platform of one convention ignores it).
TEST_F(InvokeLogic, TheDescribedConventionGoesToTheCall) {
  MakeLoadable();
  const struct {
    const char* word;
    CallConvention convention;
  } cases[] = {{nullptr, CallConvention::kStdcall},
               {"", CallConvention::kStdcall},
               {"stdcall", CallConvention::kStdcall},
               {"cdecl", CallConvention::kCdecl}};
  for (const auto& c : cases) {
    fake.calls.clear();
    call.SetConvention(c.word);
    InvokeCall(call);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].convention, c.convention) << (c.word ? c.word : "(missing)");
  }
  for (const char* word : {"CDECL", "cdecl ", "fastcall", "pascal"}) {
    CZelkException failure = RaisedFailure([&] { call.SetConvention(word); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << word;
    EXPECT_STREQ(failure.text.c_str(), word);
  }
}

TEST_F(InvokeLogic, NoArgumentsPushesNothing) {
  MakeLoadable();
  InvokeCall(call);
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_THAT(fake.calls[0].words, IsEmpty());
}

}  // namespace
