// Whole installations whose actions pass every kind of argument and return value: what the
// called function received (its journal) and what came back into installer properties.
#include <gmock/gmock.h>

#include <memory>

#include "InstalledPackage.h"
#include "PackageRun.h"

using testing::ElementsAre;
using testing::MatchesRegex;
using testing::SizeIs;

namespace {

// "Function(what it received)" for each call of the journal.
std::vector<std::string> CallsReceived(const PackageRun& run) {
  std::vector<std::string> calls;
  for (const PackageRun::Call& call : run.Journal()) calls.push_back(call.function + "(" + call.received + ")");
  return calls;
}

class ArgumentsPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_arguments.msi"); }
};

TEST_F(ArgumentsPackage, InstallsAndWritesEveryOutValueBack) {
  EXPECT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  const std::map<std::string, std::string> expected = {
      {"SUM", "56"},                             // in [FIRST] (40) and in 0x10
      {"NEGSUM", "-3"},                          // in -5 and in 2, as signed decimal
      {"UPPER", "MIXED CASE"},                   // out STRING from in [TEXTIN]
      {"UPPERLIT", "HELLO WORLD"},               // in literal between double quotes
      {"INOUTTEXT", "start+done"},               // inout STRING
      {"COUNTER", "12"},                         // inout POINTER: 7 + 5
      {"FRESHCELL", "-1"},                       // out POINTER: starts at 0, not at 99
      {"INCELL", "4"},                           // in POINTER: nothing written back
      {"VIAHANDLE", "set through the session"},  // set by the callee through MsiHandle
      {"SEVEN", "7"},                            // no arguments at all
      {"GAPSUM", "3"},                           // Arg3 after a missing Arg2 is not read
      {"MIXEDSECTION", "20"},                    // section [dll20] for the export DLL20
  };
  for (const auto& entry : expected) EXPECT_EQ(properties[entry.first], entry.second) << entry.first;
}

TEST_F(ArgumentsPackage, FunctionsReceiveTheWordsTheEntriesDescribe) {
  EXPECT_THAT(CallsReceived(*run_),
              ElementsAre("AddNumbers(40 16)", "AddNumbers(-5 2)",
                          "UpperCase(\"Mixed Case\" \"\")",  // an out buffer starts empty
                          "UpperCase(\"Hello World\" \"\")", "AppendSuffix(\"start\")", "AddToCell(7 5)",
                          "AddToCell(0 -1)", "AddToCell(4 3)",
                          MatchesRegex("SetSessionProperty\\(\\d+ \"VIAHANDLE\" \"set through the session\" -> 0\\)"),
                          "RecordWord(0)",  // MsiWindowHandle: no installer dialog in a quiet installation
                          "RecordWord(0)",  // null_pointer 0
                          "RecordWord(5)",  // an out NUMBER is pushed as it stands
                          "NoArguments()",
                          "RecordText(\"\")",  // a property that was never set
                          "AddNumbers(1 2)", "AddNumbers(20 0)",
                          "RecordWord(31)",                // in,0X1f,NUMBER without blanks
                          "RecordText(\"Mixed Case\")"));  // DLL1000
  for (const PackageRun::Call& call : run_->Journal()) {
    if (call.function == "SetSessionProperty") {
      EXPECT_NE(std::stoul(call.received), 0ul) << "MsiHandle";
    }
  }
}

TEST_F(ArgumentsPackage, EachBinaryActionCallsItsOwnTemporaryCopyAndRemovesIt) {
  auto calls = run_->Journal();
  ASSERT_THAT(calls, SizeIs(18));
  for (const PackageRun::Call& call : calls) {
    EXPECT_EQ(FolderOf(call.modulePath), run_->TempFolder()) << call.function;
    EXPECT_NE(call.modulePath, run_->TempFolder() + "zelk_e2e.dll") << "a unique name, not the module's own";
  }
  EXPECT_THAT(run_->TempFiles(), testing::IsEmpty());
}

class ReturnsPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_returns.msi"); }
};

TEST_F(ReturnsPackage, WritesTheReturnValueByItsType) {
  EXPECT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  EXPECT_EQ(properties["ALLONES"], "-1");            // NUMBER 0xFFFFFFFF: signed, and not zero
  EXPECT_EQ(properties["GREETING"], "Hello, Zelk");  // STRING from the released module's memory
  EXPECT_EQ(properties["WORDASPOINTER"], "4660");    // POINTER: the word itself
  EXPECT_EQ(properties["NULLRETURN"], "untouched");  // null_pointer writes nothing
  EXPECT_EQ(properties["VOIDRETURN"], "untouched");  // void writes nothing
  EXPECT_THAT(CallsReceived(*run_), ElementsAre("ReturnWord(4294967295)", "Greeting(\"Zelk\")", "ReturnWord(4660)",
                                                "ReturnWord(77)", "ReturnWord(78)", "ReturnWord(79)"));
  EXPECT_THAT(run_->TempFiles(), testing::IsEmpty());
}

}  // namespace
