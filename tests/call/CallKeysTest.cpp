// The descriptor's Convention and Success entries: unknown words fail as unknown tokens, and
// the Success rule decides what InvokeCall answers for a result word. The call goes through a
// stand-in loader and call primitive.
#include <string>

#include <gmock/gmock.h>

#include "call/CallSession.h"
#include "call/FunctionCall.h"
#include "invoke/Invoke.h"
#include "support/FakeInvokePlatform.h"

namespace {

using testing::AnyOf;
using testing::HasSubstr;

using CallKeys = CallSessionTest;

TEST_F(CallKeys, UnknownWordsFailNamingThem) {
  for (const char* word : {"Cdecl", "fastcall", "stdcall ", "thiscall"}) {
    CFunctionCall call(Handle());
    CZelkException failure = RaisedFailure([&] { call.SetConvention(word); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << word;
    EXPECT_STREQ(failure.text.c_str(), word);
  }
  for (const char* word : {"Zero", "nonzero ", "HRESULT", "never", "ignore"}) {
    CFunctionCall call(Handle());
    CZelkException failure = RaisedFailure([&] { call.SetSuccessRule(word); });
    EXPECT_EQ(failure.kind, FAIL_UNKNOWN_TOKEN) << word;
    EXPECT_STREQ(failure.text.c_str(), word);
  }
  CFunctionCall call(Handle());
  call.SetConvention("");
  call.SetSuccessRule("");
  EXPECT_EQ(call.Convention(), CallConvention::kStdcall);
  EXPECT_EQ(call.Success(), SuccessRule::kNonzero);
}

class SuccessRuleCall : public CallSessionTest {
 protected:
  SuccessRuleCall() {
    platform_.loadable["C:\\callee.dll"] = kModule;
    platform_.exports[{kModule, "Callee"}] = kEntry;
  }
  // InvokeCall's answer for a result word under the Success entry; R gets the word first.
  int Answer(const char* success, ArgWord result, std::string* reason = nullptr) {
    CFunctionCall call(Handle());
    call.modulePath = "C:\\callee.dll";
    call.functionName = "Callee";
    call.SetSuccessRule(success);
    call.SetReturn("[R], NUMBER");
    platform_.outcome = {result, true};
    int answer = InvokeCall(call);
    call.WriteBack();
    if (reason) *reason = call.FailedResultReason();
    return answer;
  }

  ModuleHandle const kModule = reinterpret_cast<ModuleHandle>(0x10000000);
  EntryAddress const kEntry = reinterpret_cast<EntryAddress>(0x10001000);
  FakeInvokePlatform platform_;
};

TEST_F(SuccessRuleCall, DecidesInvokesAnswerAfterTheResultIsWrittenBack) {
  const struct {
    const char* success;
    ArgWord result;
    int answer;
    const char* written;
  } cases[] = {
      {"", 0, 1, "0"},
      {"", 5, 0, "5"},
      {"nonzero", 0, 1, "0"},
      {"nonzero", 0xFFFFFFFF, 0, "-1"},
      {"zero", 0, 0, "0"},
      {"zero", 2, 1, "2"},
      {"hresult", 0, 0, "0"},
      {"hresult", 1, 0, "1"},
      {"hresult", 0x80070005, 1, "-2147024891"},
      {"any", 0, 0, "0"},
      {"any", 0x80004005, 0, "-2147467259"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Answer(c.success, c.result), c.answer) << "Success=" << c.success << " result " << c.result;
    EXPECT_EQ(Property("R"), c.written) << "Success=" << c.success << " result " << c.result;
  }
}

// The log says why: the code, and the system's text for it.
TEST_F(SuccessRuleCall, AFailingCodeIsExplainedWithTheSystemsText) {
  std::string reason;
  EXPECT_EQ(Answer("zero", ERROR_FILE_NOT_FOUND, &reason), 1);
  EXPECT_THAT(reason, HasSubstr("Success=zero, but the function returned 2 (0x00000002): "));
  // Windows and Wine word it differently.
  EXPECT_THAT(reason, AnyOf(HasSubstr("The system cannot find the file specified"), HasSubstr("File not found")));
  EXPECT_EQ(Answer("hresult", 0x80070005, &reason), 1);
  EXPECT_THAT(reason, HasSubstr("Success=hresult, but the function returned -2147024891 (0x80070005): "));
  EXPECT_THAT(reason, HasSubstr("denied"));
  EXPECT_EQ(Answer("nonzero", 0, &reason), 1);
  EXPECT_EQ(reason, "the function returned zero");
}

}  // namespace
