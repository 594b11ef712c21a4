// The write-back after a call: the return property first, then the out-arguments in order.
// The call itself goes through the invocation with a stand-in loader and call primitive, so
// that the result word and a returned text arrive as they do in production.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/CalleeFault.h"
#include "call/CallSession.h"
#include "call/FunctionCall.h"
#include "call/RecordingInstaller.h"
#include "invoke/Invoke.h"
#include "support/ByWordWidth.h"
#include "support/FakeInvokePlatform.h"

namespace {

// The tests follow one call from its entries to the properties it leaves behind. Invoke runs
// against a fake platform that supplies the result word, the test then fills the argument storage
// as the called function would have, and WriteBack carries the result and the out-arguments into
// the session. Invoke has to come before WriteBack, since the result and any returned text are
// taken from the call. A recorder is put in place just before the write-back where the order or
// the absence of writes matters.
const char kModulePath[] = "C:\\modules\\callee.dll";
ModuleHandle const kModule = reinterpret_cast<ModuleHandle>(0x10000000);
EntryAddress const kEntry = reinterpret_cast<EntryAddress>(0x10001000);

class WriteBack : public CallSessionTest {
 protected:
  // Registers the module under its path and the function under module and name, then gives the
  // call the same two names so that Invoke finds the prepared entry.
  WriteBack() : call_(Handle()) {
    platform_.loadable[kModulePath] = kModule;
    platform_.exports[{kModule, "Callee"}] = kEntry;
    call_.modulePath = kModulePath;
    call_.functionName = "Callee";
  }

  // Calls with the given result word; answers what InvokeCall answered.
  int CallReturning(ArgWord result) {
    platform_.outcome = {result, true};
    return InvokeCall(call_);
  }

  char* TextArgument(std::size_t index) { return reinterpret_cast<char*>(call_.ArgumentWords().at(index)); }
  std::int32_t* CellArgument(std::size_t index) {
    return reinterpret_cast<std::int32_t*>(call_.ArgumentWords().at(index));
  }

  FakeInvokePlatform platform_;
  CFunctionCall call_;
};

struct NumberReturnCase {
  const char* entry;
  ArgWord result;
  const char* written;
};

const NumberReturnCase kNumberReturns[] = {
    {"[R], NUMBER", 0xFFFFFFFF, "-1"},
    {"[R], NUMBER", 1, "1"},
    {"[R], NUMBER", 0x80000000, "-2147483648"},
    {"[R], NUMBER", 0x7FFFFFFF, "2147483647"},
    {"[R], NUMBER", 0, "0"},
    {"[R], POINTER", 0x00401000, "4198400"},                            // the address itself, not what it points to
    {"[R], POINTER", 0xFFFF0000, ByWordWidth("-65536", "4294901760")},  // x64: the whole word
};

TEST_F(WriteBack, NumberAndPointerResultsAsSignedDecimal) {
  for (const NumberReturnCase& c : kNumberReturns) {
    CFunctionCall call(Handle());
    call.modulePath = kModulePath;
    call.functionName = "Callee";
    call.SetReturn(c.entry);
    platform_.outcome = {c.result, true};
    EXPECT_EQ(InvokeCall(call), c.result == 0 ? 1 : 0);
    call.WriteBack();
    EXPECT_EQ(Property("R"), c.written) << c.entry << " " << c.result;
  }
}

TEST_F(WriteBack, AStringResultIsTheCopiedText) {
  call_.SetReturn("[R], STRING");
  // The text is stored under the address that the call will return; the property receives the text
  // and not the address.
  platform_.texts[0x10002000] = "text inside the module";
  EXPECT_EQ(CallReturning(0x10002000), 0);
  call_.WriteBack();
  EXPECT_EQ(Property("R"), "text inside the module");
}

TEST_F(WriteBack, ALongStringResultIsCutTo1023Characters) {
  call_.SetReturn("[R], STRING");
  // A result longer than the 1023 characters that are kept is shortened and raises no failure.
  platform_.texts[0x10002000] = std::string(5000, 's');
  CallReturning(0x10002000);
  call_.WriteBack();
  EXPECT_EQ(Property("R"), std::string(1023, 's'));
}

// Zero is no address to read from. It yields an empty text, which replaces the old value instead
// of leaving it.
TEST_F(WriteBack, AZeroStringResultEmptiesTheProperty) {
  SetProperty("R", "before the call");
  call_.SetReturn("[R], STRING");
  EXPECT_EQ(CallReturning(0), 1);
  call_.WriteBack();
  EXPECT_EQ(Property("R"), "");
}

// The text could not be read when it was copied: a fault of the callee, never a crash.
TEST_F(WriteBack, AnUnreadableStringResultIsACalleeFault) {
  SetProperty("R", "before the call");
  call_.SetReturn("[R], STRING");
  // The out-argument is there to show that the fault in the return value also keeps the arguments
  // from being written.
  call_.AddArgument("out, [OUT], STRING");
  RecordingInstaller installer;
  CallReturning(0x00000010);  // no text there
  try {
    call_.WriteBack();
    ADD_FAILURE() << "no fault was raised";
  } catch (const CalleeFault& fault) {
    EXPECT_EQ(fault.code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
  }
  // The return property comes first and its text is unreadable, so WriteBack ends before its first
  // write and the session is unchanged.
  EXPECT_TRUE(installer.writes.empty());
  EXPECT_EQ(Property("R"), "before the call");
}

TEST_F(WriteBack, NullPointerAndVoidResultsWriteNothing) {
  for (const char* entry : {"[R], null_pointer", "void", ""}) {
    CFunctionCall call(Handle());
    call.modulePath = kModulePath;
    call.functionName = "Callee";
    call.SetReturn(entry);
    platform_.outcome = {0x1234, true};
    InvokeCall(call);
    RecordingInstaller installer;
    call.WriteBack();
    EXPECT_TRUE(installer.writes.empty()) << "\"" << entry << "\"";
  }
  EXPECT_EQ(Property("R"), "");
}

// Covers each direction in one call: the in argument and the out NUMBER are skipped, and the
// others are written in the order they were added.
TEST_F(WriteBack, ReturnFirstThenOutArgumentsInOrder) {
  SetProperty("COUNTER", "41");
  call_.SetReturn("[R], NUMBER");
  call_.AddArgument("out, [FIRST], STRING");
  call_.AddArgument("in, [GREETING], STRING");
  call_.AddArgument("inout, [COUNTER], POINTER");
  // A NUMBER is passed by value, so the function has no storage to leave a result in and the out
  // direction writes nothing.
  call_.AddArgument("out, [IGNORED], NUMBER");
  call_.AddArgument("out, [LAST], STRING");
  EXPECT_EQ(CallReturning(3), 0);
  EXPECT_EQ(platform_.calls.size(), 1u);
  // The function received the very words the call still holds, so filling that storage after
  // Invoke has the same effect as the function doing it.
  EXPECT_EQ(platform_.calls.at(0).words, call_.ArgumentWords());

  // What the called function leaves in the storage it was handed.
  std::strcpy(TextArgument(0), "first");
  // The in argument's storage is changed on purpose: GREETING must keep its text all the same.
  std::strcpy(TextArgument(1), "not written back");
  *CellArgument(2) += 1;
  std::strcpy(TextArgument(4), "last");

  RecordingInstaller installer;
  call_.WriteBack();
  // COUNTER was read as 41 when the argument was added and raised by one in its cell, so its write
  // carries 42.
  EXPECT_EQ(installer.writes, (std::vector<std::string>{"R", "FIRST", "COUNTER", "LAST"}));
  EXPECT_EQ(Property("R"), "3");
  EXPECT_EQ(Property("FIRST"), "first");
  EXPECT_EQ(Property("GREETING"), "Hello World");
  EXPECT_EQ(Property("COUNTER"), "42");
  EXPECT_EQ(Property("IGNORED"), "");
  EXPECT_EQ(Property("LAST"), "last");
}

// A cell in units: the count goes in as bytes, and what the function leaves comes back as
// whole units.
TEST_F(WriteBack, ACellInUnitsGoesInAsBytesAndComesBackInWholeUnits) {
  SetProperty("SIZEMIB", "3");
  call_.AddArgument("inout, [SIZEMIB], POINTER:MiB");
  call_.AddArgument("out, [FREEKIB], POINTER:KiB");
  EXPECT_EQ(CallReturning(1), 0);
  EXPECT_EQ(*CellArgument(0), 3 << 20);
  EXPECT_EQ(*CellArgument(1), 0);
  *CellArgument(0) += (1 << 20) - 1;
  *CellArgument(1) = -1;  // all 32 bits: 4 GiB less a byte, for a count of bytes has no sign
  call_.WriteBack();
  EXPECT_EQ(Property("SIZEMIB"), "3");
  EXPECT_EQ(Property("FREEKIB"), "4194303");
}

// A zero result fails the action later, but everything is written back first.
TEST_F(WriteBack, AZeroResultIsStillWrittenBack) {
  call_.SetReturn("[R], NUMBER");
  call_.AddArgument("out, [OUT], POINTER");
  // The 1 marks the zero result, but it does not stop the caller from writing back.
  EXPECT_EQ(CallReturning(0), 1);
  *CellArgument(0) = -7;
  call_.WriteBack();
  EXPECT_EQ(Property("R"), "0");
  EXPECT_EQ(Property("OUT"), "-7");
}

// The return property is written first, so its refusal leaves every out-argument unwritten, even
// one whose storage is already filled.
TEST_F(WriteBack, ARefusedReturnPropertyStopsBeforeTheArguments) {
  call_.SetReturn("[R], NUMBER");
  call_.AddArgument("out, [OUT], STRING");
  CallReturning(5);
  std::strcpy(TextArgument(0), "never seen");
  RecordingInstaller installer;
  installer.refusals["R"] = ERROR_FUNCTION_FAILED;
  CZelkException failure = RaisedFailure([&] { call_.WriteBack(); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "R");
  // The recorder notes a write before refusing it, so R is listed although the session never
  // received it; OUT was not attempted.
  EXPECT_EQ(installer.writes, std::vector<std::string>{"R"});
  EXPECT_EQ(Property("OUT"), "");
}

TEST_F(WriteBack, TheFirstRefusedArgumentEndsTheWriteBack) {
  call_.SetReturn("[R], NUMBER");
  call_.AddArgument("out, [A], POINTER");
  call_.AddArgument("out, [B], STRING");
  call_.AddArgument("out, [C], POINTER");
  CallReturning(1);
  *CellArgument(0) = 10;
  std::strcpy(TextArgument(1), "bee");
  *CellArgument(2) = 30;
  RecordingInstaller installer;
  // B lies between two other arguments, so the test sees both what was written before the refusal
  // and what is left out after it.
  installer.refusals["B"] = ERROR_FUNCTION_FAILED;
  CZelkException failure = RaisedFailure([&] { call_.WriteBack(); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "B");
  EXPECT_EQ(installer.writes, (std::vector<std::string>{"R", "A", "B"}));
  // There is no rollback: A keeps its new value 10 although the write-back failed at B, and C
  // stays unset.
  EXPECT_EQ(Property("A"), "10");
  EXPECT_EQ(Property("C"), "");
}

// The real installer refuses the empty name, which "[]" gives.
TEST_F(WriteBack, TheInstallerRefusingTheEmptyNameIsASetFailure) {
  call_.SetReturn("[], NUMBER");
  call_.AddArgument("out, [OUT], POINTER");
  CallReturning(1);
  // No recorder is used, so the refusal comes from the session itself. The failure's text is the
  // empty name, and OUT is not reached.
  CZelkException failure = RaisedFailure([&] { call_.WriteBack(); });
  EXPECT_EQ(failure.kind, FAIL_PROPERTY_SET);
  EXPECT_STREQ(failure.text.c_str(), "");
  EXPECT_EQ(Property("OUT"), "");
}

// A call without arguments must pass an empty word list, not a placeholder word, and its result is
// written as usual.
TEST_F(WriteBack, WithoutArgumentsTheFunctionGetsNoWords) {
  call_.SetReturn("[R], NUMBER");
  CallReturning(9);
  ASSERT_EQ(platform_.calls.size(), 1u);
  EXPECT_TRUE(platform_.calls.at(0).words.empty());
  call_.WriteBack();
  EXPECT_EQ(Property("R"), "9");
}

}  // namespace
