// What the x64 call primitive adds to the tests of CallPrimitiveTest.cpp: 64-bit words in
// registers and on the stack, the alignment at the call, the floating-point copies, and the
// stack test that checks rsp and the non-volatile registers.
#include <windows.h>

#include <gmock/gmock.h>

#include <vector>

#include "invoke/InvokePlatform.h"
#include "invoke/LoadedTestModule.h"

namespace {

static_assert(sizeof(ArgWord) == 8, "x64 only");

// Taking the words by value gives each call its own array. The brace list at the call site decides
// how many words the callee is handed, so a shorter list is a real case of its own.
CallOutcome CallExport(const LoadedTestModule& module, const char* name, std::vector<ArgWord> words) {
  EntryAddress entry = module.Export(name);
  EXPECT_NE(entry, nullptr) << name;
  return InvokePlatform::Platform().Call(entry, words.data(), words.size(), CallConvention::kStdcall, false);
}

// googletest builds a new fixture for each test, so the three modules are loaded anew every time.
// A failed ASSERT in SetUp keeps the test body from running without them.
class CallPrimitiveX64 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(words.Handle(), nullptr);
    ASSERT_NE(stack.Handle(), nullptr);
    ASSERT_NE(arith.Handle(), nullptr);
  }
  // Each word becomes one hex digit of the result, so a lost, swapped or shifted word shows at its
  // place in 0x123456. Used after a misbehaving callee to prove that the caller's own state
  // survived.
  void ExpectNextCallWorks() {
    CallOutcome outcome = CallExport(arith, "Digits6", {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(outcome.result, 0x123456u);
    EXPECT_TRUE(outcome.stackBalanced);
  }

  LoadedTestModule words{"zelk_words64.dll"};
  LoadedTestModule stack{"zelk_stack.dll"};
  LoadedTestModule arith{"zelk_arith.dll"};
};

TEST_F(CallPrimitiveX64, EveryWordArrivesWholeInItsPlace) {
  // Indexed by word number; entry 0 is overwritten by the selector. Most values have bits above
  // the low 32, so cutting one to half, say 0xFFFFFFFF00000003 to 3, fails the comparison.
  const std::vector<ArgWord> given = {0,
                                      0x1111111111111111u,
                                      0x8000000000000002u,
                                      0xFFFFFFFF00000003u,
                                      0x0000000400000004u,
                                      0x5555555555555555u,
                                      0xFEDCBA9876543210u,
                                      7,
                                      0xFFFFFFFFFFFFFFFFu,
                                      0x0123456789ABCDEFu};
  for (ArgWord which = 1; which <= 9; ++which) {
    std::vector<ArgWord> call = given;
    // Word 0 tells the export which word to return. Words 0 to 3 travel in registers, so which = 4
    // reads the first one from the stack and expects 0x0000000400000004.
    call[0] = which;
    CallOutcome outcome = CallExport(words, "Word", call);
    EXPECT_EQ(outcome.result, given[which]) << "word " << which;
    EXPECT_TRUE(outcome.stackBalanced) << "word " << which;
  }
  // Missing words read as zero, in registers and in the slack alike.
  EXPECT_EQ(CallExport(words, "Word", {3, 1, 2}).result, 0u);
  // Five words fill indexes 0 to 4, so word 7 lies beyond what was passed.
  EXPECT_EQ(CallExport(words, "Word", {7, 1, 2, 3, 4}).result, 0u);
}

TEST_F(CallPrimitiveX64, RspIsAlignedAtTheCallWhateverTheCount) {
  // Five words put one on the stack and six put two. At 8 bytes each, an odd number would leave
  // rsp off its 16-byte boundary without padding, so both parities are tried.
  for (std::size_t count = 0; count <= 9; ++count) {
    CallOutcome outcome = CallExport(stack, "EntryAlignment", std::vector<ArgWord>(count, 0x77));
    EXPECT_EQ(outcome.result, 0u) << count << " words";
    EXPECT_TRUE(outcome.stackBalanced) << count << " words";
  }
}

TEST_F(CallPrimitiveX64, TheFirstFourWordsAreInTheFloatingPointRegistersToo) {
  const ArgWord one = 0x3FF0000000000000u;  // 1.0
  EXPECT_EQ(CallExport(words, "DoubleBits", {one}).result, one);
  // A callee with a double parameter reads the XMM register of that position. The 5 takes the
  // first position, so 2.0 has to be found in the second.
  EXPECT_EQ(CallExport(words, "SecondDoubleBits", {5, 0x4000000000000000u}).result, 0x4000000000000000u);
}

// Each of them returns 1 after breaking what the caller may rely on.
TEST_F(CallPrimitiveX64, ACalleeThatChangesRspOrANonVolatileRegisterFailsTheStackTest) {
  const char* const breakers[] = {"ChangesRbx", "ChangesRbp", "ChangesRsi", "ChangesRdi", "ChangesR12",
                                  "ChangesR13", "ChangesR14", "ChangesR15", "LeavesTwo",  "TakesThree"};
  for (const char* name : breakers) {
    CallOutcome outcome = CallExport(stack, name, {20, 22, 0});
    EXPECT_FALSE(outcome.stackBalanced) << name;
    EXPECT_NE(outcome.result, 0u) << name;
    ExpectNextCallWorks();
  }
  EXPECT_EQ(CallExport(stack, "LastSum", {}).result, 42u);
  CallOutcome wellBehaved = CallExport(stack, "CdeclNoArgs", {1, 2, 3, 4, 5});
  EXPECT_TRUE(wellBehaved.stackBalanced);
}

TEST_F(CallPrimitiveX64, AFaultAfterTheCalleeChangedRegistersLeavesOursIntact) {
  for (int round = 0; round < 20; ++round) {
    CallOutcome outcome = CallExport(stack, "FaultsWithRegistersChanged", {});
    // Fatal, because the fault fields checked below mean something only when a fault was reported.
    ASSERT_TRUE(outcome.faulted) << "round " << round;
    EXPECT_EQ(outcome.fault.code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(outcome.fault.accessTarget, 0x10u);
  }
  ExpectNextCallWorks();
}

TEST_F(CallPrimitiveX64, TheResultIsTheWholeOfRax) {
  // Only bit 32 is set, so a result cut to its low half would read 0.
  EXPECT_EQ(CallExport(words, "LowHalfOnly", {}).result, 0x100000000u);
}

}  // namespace
