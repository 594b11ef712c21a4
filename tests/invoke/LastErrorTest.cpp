// The thread's last error through the real call primitive: cleared right before the call,
// read right after it, at the width of the build.
#include <windows.h>

#include <gtest/gtest.h>

#include "invoke/InvokePlatform.h"
#include "invoke/LoadedTestModule.h"

namespace {

CallOutcome CallWith(EntryAddress entry, std::vector<ArgWord> words) {
  return InvokePlatform::Platform().Call(entry, words.data(), words.size(), CallConvention::kStdcall, false);
}

TEST(LastError, TheCalleesLastErrorComesBackAndAStaleOneIsCleared) {
  LoadedTestModule data("zelk_data.dll");
  ASSERT_NE(data.Handle(), nullptr);
  const struct {
    const char* function;
    std::vector<ArgWord> words;
    DWORD before;  // what the thread held before the call
    ArgWord result;
    std::uint32_t lastError;
  } cases[] = {
      {"FailWithError", {ERROR_FILE_NOT_FOUND}, 0, 0, ERROR_FILE_NOT_FOUND},
      {"FailWithError", {0xC0000005u}, 0, 0, 0xC0000005u},  // every bit of the 32
      {"SucceedWithError", {ERROR_ALREADY_EXISTS}, 0, 1, ERROR_ALREADY_EXISTS},
      // A function that sets nothing leaves 0, not what the thread held before.
      {"LeaveError", {}, ERROR_ACCESS_DENIED, 0, 0},
      {"FailWithError", {0}, ERROR_INVALID_HANDLE, 0, 0},
  };
  for (const auto& c : cases) {
    EntryAddress entry = data.Export(c.function);
    ASSERT_NE(entry, nullptr) << c.function;
    SetLastError(c.before);
    CallOutcome outcome = CallWith(entry, c.words);
    EXPECT_FALSE(outcome.faulted) << c.function;
    EXPECT_TRUE(outcome.stackBalanced) << c.function;
    EXPECT_EQ(outcome.result, c.result) << c.function;
    EXPECT_EQ(outcome.lastError, c.lastError) << c.function << " with " << c.before << " before";
  }
}

// A system function's own last error, as the system sets it.
TEST(LastError, ASystemFunctionsFailureIsSeen) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  EntryAddress attributes = reinterpret_cast<EntryAddress>(GetProcAddress(kernel, "GetFileAttributesA"));
  ASSERT_NE(attributes, nullptr);
  const char* missing = "C:\\zelk-no-such-folder\\no-such-file.txt";
  CallOutcome outcome = CallWith(attributes, {reinterpret_cast<ArgWord>(missing)});
  EXPECT_EQ(static_cast<DWORD>(outcome.result), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(outcome.lastError, static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
}

// After a fault the last error is no callee's word: 0.
TEST(LastError, AFaultGivesZero) {
  LoadedTestModule data("zelk_data.dll");
  unsigned char* pages =
      static_cast<unsigned char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pages, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
  SetLastError(ERROR_ACCESS_DENIED);
  // GuidOverrun writes 17 bytes: the last lands on the inaccessible page.
  CallOutcome outcome = CallWith(data.Export("GuidOverrun"), {reinterpret_cast<ArgWord>(pages + 4096 - 16)});
  EXPECT_TRUE(outcome.faulted);
  EXPECT_EQ(outcome.lastError, 0u);
  VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
