// A whole installation whose actions use the keys Convention and Success and the type
// WSTRING: a text outside any ANSI code page makes the trip from a package property through
// the called function back into a property, and the log says why a result failed.
#include <gmock/gmock.h>

#include "InstalledPackage.h"
#include "PackageRun.h"

using testing::AnyOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

namespace {

// The package's WIDEIN, as UTF-8: German, Greek and Japanese.
const char kWide[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC";

class CallKeysPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_call_keys.msi"); }
};

TEST_F(CallKeysPackage, WideTextsSurviveTheTrip) {
  EXPECT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  EXPECT_EQ(properties["WIDEIN"], kWide);
  EXPECT_EQ(properties["WIDEOUT"], std::string("<") + kWide + ">");
  EXPECT_EQ(properties["WIDELEN"], "14");
  ASSERT_FALSE(run_->Journal().empty());
  EXPECT_EQ(run_->Journal()[0].function, "WideBracket");
  EXPECT_EQ(run_->Journal()[0].received, std::string("\"") + kWide + "\" \"\"");
  // The log shows wide values as UTF-8.
  const std::string log = run_->Log();
  EXPECT_THAT(log, HasSubstr(std::string("DLL0: Arg0: in WSTRING \"") + kWide + "\" from [WIDEIN]"));
  EXPECT_THAT(log, HasSubstr(std::string("DLL0: property WIDEOUT = \"<") + kWide + ">\""));
}

TEST_F(CallKeysPackage, SuccessRulesDecideTheActions) {
  auto properties = run_->Properties();
  EXPECT_EQ(properties["REGOPEN"], "0");               // zero: succeeded, the installation went on
  EXPECT_EQ(properties["HRESULTRET"], "-2147024891");  // written back before the verdict
  EXPECT_EQ(properties["ANYRET"], "0");
  const std::string log = run_->Log();
  EXPECT_THAT(log, HasSubstr("DLL2: result 1603: Success=hresult, but the function returned -2147024891 "
                             "(0x80070005): "));
  EXPECT_THAT(log, AnyOf(HasSubstr("Access denied"), HasSubstr("Access is denied")));
  EXPECT_THAT(log, HasSubstr("DLL1: result 0"));
  EXPECT_THAT(log, HasSubstr("DLL3: result 0"));
  EXPECT_THAT(LoggedFailures(log), Contains(Pair("DLL4", "Unrecogonizable token 'never' in DLL_.ini file.")));
}

// Each Convention word of the package: the call it makes and the result.
TEST_F(CallKeysPackage, ConventionsDecideWhoRemovesTheWords) {
  auto properties = run_->Properties();
  const std::string stack =
      " caused a corrupted stack, make sure you have correct number of parameters and the "
      "function uses standard calling convention.";
  // cdecl: called with its five words, its out-arguments written back, the installation went on.
  EXPECT_EQ(properties["CDECLRET"], "42");
  EXPECT_EQ(properties["CDECLOUT"], "(plain C)");
  EXPECT_EQ(properties["CDECLLEN"], "7");
  EXPECT_EQ(properties["STDCALLRET"], "42");
  std::vector<std::string> calls;
  for (const auto& call : run_->Journal()) calls.push_back(call.function + "(" + call.received + ")");
  EXPECT_THAT(calls, testing::IsSupersetOf({"CdeclDescribe(\"plain C\" 99 20 22)", "AddNumbers(40 2)",
                                            "LeavesArguments(1 2)", "AddNumbers(1 2)"}));
  const std::string log = run_->Log();
  EXPECT_THAT(log, HasSubstr("DLL5: function CdeclDescribe, cdecl"));
  EXPECT_THAT(log, HasSubstr("DLL5: result 0"));
  EXPECT_THAT(log, HasSubstr("DLL6: result 0"));
  if (sizeof(void*) == 8) {
    // x64 has one convention: the wrong word calls the function all the same.
    EXPECT_EQ(properties["WRONGSTDCALL"], "1");
    EXPECT_EQ(properties["WRONGCDECL"], "3");
    EXPECT_THAT(LoggedFailures(log), ElementsAre(Pair("DLL4", "Unrecogonizable token 'never' in DLL_.ini file."),
                                                 Pair("DLL9", "Unrecogonizable token 'pascal' in DLL_.ini file.")));
    return;
  }
  // The wrong word: the function ran (above), nothing was written back, the stack message was logged.
  EXPECT_EQ(properties["WRONGSTDCALL"], "");
  EXPECT_EQ(properties["WRONGCDECL"], "");
  EXPECT_THAT(LoggedFailures(log), ElementsAre(Pair("DLL4", "Unrecogonizable token 'never' in DLL_.ini file."),
                                               Pair("DLL7", "The DLL call 'LeavesArguments'" + stack),
                                               Pair("DLL8", "The DLL call 'AddNumbers'" + stack),
                                               Pair("DLL9", "Unrecogonizable token 'pascal' in DLL_.ini file.")));
}

// Real system calls with a GUID out, buffers of 32768 and 8192 characters, and the thread's
// last error of failing calls.
TEST_F(CallKeysPackage, GuidsLongTextsAndLastErrors) {
  auto properties = run_->Properties();
  EXPECT_EQ(properties["GUIDHR"], "0");
  // Upper-case registry form: braces, hyphens at 9, 14, 19 and 24, upper-case hex digits.
  const std::string guid = properties["NEWGUID"];
  ASSERT_EQ(guid.size(), 38u) << guid;
  for (std::size_t i = 0; i < guid.size(); ++i) {
    const char c = guid[i];
    if (i == 0)
      EXPECT_EQ(c, '{');
    else if (i == 37)
      EXPECT_EQ(c, '}');
    else if (i == 9 || i == 14 || i == 19 || i == 24)
      EXPECT_EQ(c, '-') << i;
    else
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << guid << " at " << i;
  }
  EXPECT_NE(properties["NEWGUID"], "{00000000-0000-0000-0000-000000000000}");
  // The whole PATH, as long as the function said.
  EXPECT_FALSE(properties["PATHVALUE"].empty());
  EXPECT_EQ(properties["PATHLEN"], std::to_string(properties["PATHVALUE"].size()));
  std::string longText;
  for (int i = 0; i < 500; ++i) longText += "0123456789";
  EXPECT_EQ(properties["LONGCOPY"], longText);
  EXPECT_EQ(properties["DELETEERROR"], "3");  // ERROR_PATH_NOT_FOUND, written although the action failed
  EXPECT_EQ(properties["ATTRERROR"], "2");    // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(properties["ATTRRET"], "-1");     // INVALID_FILE_ATTRIBUTES
  const std::string log = run_->Log();
  EXPECT_THAT(log, HasSubstr("DLL10: property NEWGUID = \"" + guid + "\""));
  EXPECT_THAT(log, HasSubstr("DLL11: Arg1: out STRING, 32768 \"\" from [PATHVALUE]"));
  EXPECT_THAT(log, HasSubstr("DLL13: GetLastError 3 (0x00000003): "));
  EXPECT_THAT(log, AnyOf(HasSubstr("Path not found"), HasSubstr("The system cannot find the path specified")));
  EXPECT_THAT(log, HasSubstr("DLL13: result 1603: the function returned zero"));
  EXPECT_THAT(log, HasSubstr("DLL14: result 0"));
  EXPECT_THAT(log, testing::Not(HasSubstr("DLL14: GetLastError")));
}

// The recipes of the reference, as written there, at the width of this build: each action
// is required to succeed (a failure would end the installation), and this checks what it
// wrote back.
TEST_F(CallKeysPackage, TheReferencesRecipesWork) {
  ASSERT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  // The size cell comes back as the length of the name, without its terminator.
  EXPECT_FALSE(properties["COMPUTERNAME"].empty());
  EXPECT_EQ(properties["COMPUTERNAMESIZE"], std::to_string(properties["COMPUTERNAME"].size()));
  EXPECT_NE(properties["COMPUTERNAMEOK"], "0");
  // The registry value, and its size in bytes with the terminator.
  EXPECT_EQ(properties["REGGETVALUE"], "0");
  EXPECT_THAT(properties["PROGRAMFILES"], testing::StartsWith("C:\\Program Files"));
  EXPECT_EQ(properties["PROGRAMFILESSIZE"], std::to_string(properties["PROGRAMFILES"].size() + 1));
  // The key that an earlier action opened closes in this one.
  EXPECT_EQ(properties["REGCLOSE"], "0");
  EXPECT_EQ(properties["CLSIDHR"], "0");
  EXPECT_EQ(properties["CLSIDOUT"], "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

}  // namespace
