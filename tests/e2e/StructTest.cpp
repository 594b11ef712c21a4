// A whole installation whose actions pass structures: the test module checks every field
// type where the compiler of its width puts it and fills every field type; system functions
// take their structures (sizes, 64-bit cells, wide text fields, text pointers); broken
// layouts fail before anything is called, each with its message.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>

#include "InstalledPackage.h"
#include "PackageRun.h"

using testing::AnyOf;
using testing::Contains;
using testing::Eq;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

namespace {

const bool k64 = sizeof(void*) == 8;

std::uint64_t Unsigned(const std::string& text) { return std::stoull(text); }

class StructsPackage : public InstalledPackage {
 protected:
  static void SetUpTestSuite() { Install("e2e_structs.msi"); }
};

TEST_F(StructsPackage, TheModuleFindsEveryFieldWhereItsCompilerPutsIt) {
  EXPECT_EQ(exitCode_, 0u);
  auto properties = run_->Properties();
  EXPECT_EQ(properties["CHECKLIT"], "1");
  EXPECT_EQ(properties["CHECKPROP"], "1");
  std::vector<std::string> checks;
  for (const auto& call : run_->Journal())
    if (call.function == "CheckEverything") checks.push_back(call.received);
  // From literals, from properties, and from the installation script (DLL9).
  const std::string size = k64 ? "104" : "88";
  EXPECT_THAT(checks, testing::ElementsAre(size + " ok", size + " ok", size + " ok"));
  // inout writes the property fields back in their written forms.
  EXPECT_EQ(properties["IN_U8"], "254");
  EXPECT_EQ(properties["IN_U64"], "18446744073709551615");
  EXPECT_EQ(properties["IN_PTR"], k64 ? "2147483650" : "-2147483646");
  EXPECT_EQ(properties["IN_GUID"], "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(properties["IN_BYTES"], "0AFF00");
  EXPECT_EQ(properties["IN_TEXT"], "a, b.");
  EXPECT_EQ(properties["IN_STR"], "open");
  EXPECT_EQ(properties["IN_WSTR"], "Zelk");
}

TEST_F(StructsPackage, EveryFieldTypeComesBackFromTheModule) {
  auto properties = run_->Properties();
  EXPECT_EQ(properties["FILLRET"], "1") << "size32 did not hold the structure's size";
  EXPECT_EQ(properties["OUT_I8"], "-128");
  EXPECT_EQ(properties["OUT_U8"], "255");
  EXPECT_EQ(properties["OUT_I16"], "-32768");
  EXPECT_EQ(properties["OUT_U16"], "65535");
  EXPECT_EQ(properties["OUT_I32"], "-2147483648");
  EXPECT_EQ(properties["OUT_U32"], "4294967295");
  EXPECT_EQ(properties["OUT_I64"], "-9223372036854775808");
  EXPECT_EQ(properties["OUT_U64"], "18446744073709551615");
  EXPECT_EQ(properties["OUT_PTR"], "-5");
  EXPECT_EQ(properties["OUT_GUID"], "{01234567-89AB-CDEF-FEDC-BA9876543210}");
  EXPECT_EQ(properties["OUT_TEXT"], "full!");  // no terminator: the last unit gives way
  EXPECT_EQ(properties["OUT_WIDE"], "\xCE\xA9\xCE\xBC\xC3\xA9");
  EXPECT_EQ(properties["OUT_BYTES"], "DEAD01");
  EXPECT_EQ(properties["OUT_STR"], "from the module");
  EXPECT_EQ(properties["OUT_WSTR"], "\xE6\x97\xA5\xE6\x9C\xAC wide");
  EXPECT_EQ(properties["COUNT"], "42");
  EXPECT_EQ(properties["COUNTNAME"], "bumped");
  bool bumped = false;
  for (const auto& call : run_->Journal())
    bumped = bumped || (call.function == "BumpCounter" && call.received == "41 counter");
  EXPECT_TRUE(bumped);
}

TEST_F(StructsPackage, SystemFunctionsTakeTheirStructures) {
  auto properties = run_->Properties();
  // GlobalMemoryStatusEx checks dwLength.
  EXPECT_EQ(properties["MEMOK"], "1");
  EXPECT_LE(std::stoi(properties["MEMLOAD"]), 100);
  EXPECT_GT(Unsigned(properties["TOTALPHYS"]), 0u);
  EXPECT_LE(Unsigned(properties["AVAILPHYS"]), Unsigned(properties["TOTALPHYS"]));
  // GetDiskFreeSpaceExA: 64-bit cells at either width.
  EXPECT_EQ(properties["DISKOK"], "1");
  EXPECT_GT(Unsigned(properties["TOTALBYTES"]), 0u);
  EXPECT_LE(Unsigned(properties["FREEBYTES"]), Unsigned(properties["TOTALBYTES"]));
  EXPECT_LE(Unsigned(properties["TOTALFREEBYTES"]), Unsigned(properties["TOTALBYTES"]));
  // RtlGetVersion: the version numbers and the wide service pack text.
  EXPECT_EQ(properties["RTLSTATUS"], "0");
  EXPECT_GE(std::stoi(properties["OSMAJOR"]), 5);
  EXPECT_GT(std::stoi(properties["OSBUILD"]), 0);
  EXPECT_EQ(properties["OSPLATFORM"], "2");
  EXPECT_EQ(properties.count("OSCSD"), 1u);
  EXPECT_THAT(properties["OSPRODUCTTYPE"], AnyOf(Eq("1"), Eq("2"), Eq("3")));
  // GetNativeSystemInfo.
  if (k64)
    EXPECT_EQ(properties["ARCHITECTURE"], "9");
  else
    EXPECT_THAT(properties["ARCHITECTURE"], AnyOf(Eq("0"), Eq("9")));
  EXPECT_EQ(properties["PAGESIZE"], "4096");
  EXPECT_EQ(properties["GRANULARITY"], "65536");
  EXPECT_GE(std::stoi(properties["PROCESSORS"]), 1);
  EXPECT_NE(properties["MINADDRESS"], "0");
  // ShellExecuteExA of a file that is not there: FALSE, and why.
  EXPECT_EQ(properties["SHELLOK"], "0");
  EXPECT_NE(properties["SHELLERROR"], "0");
  const std::string log = run_->Log();
  EXPECT_THAT(log, HasSubstr("DLL8: GetLastError " + properties["SHELLERROR"]));
  EXPECT_THAT(log, HasSubstr("DLL8: Arg0: [SHELLEXECUTEINFOA] Field4 at " + std::string(k64 ? "24" : "16") +
                             ": str = \"C:\\zelk-no-such-folder\\no-such-file.txt\""));
}

TEST_F(StructsPackage, TheLogHasALinePerFieldAndMasksHiddenProperties) {
  const std::string log = run_->Log();
  EXPECT_THAT(log, HasSubstr("DLL4: Arg0: [MEMORYSTATUSEX] Field0 at 0: size32 = 64"));
  EXPECT_THAT(log, HasSubstr("DLL4: Arg0: out STRUCT [MEMORYSTATUSEX] of 64 bytes"));
  EXPECT_THAT(log, HasSubstr("DLL4: Arg0: [MEMORYSTATUSEX] Field2 at 8: u64 = "));
  EXPECT_THAT(log, HasSubstr("DLL5: Arg2: [TotalBytes] Field0 at 0: u64 = "));
  EXPECT_THAT(log, HasSubstr("DLL1: Arg0: [EverythingIn] Field6 at 16: u32 = ********** from [IN_U32]"));
  EXPECT_THAT(log, HasSubstr("DLL1: Arg0: [EverythingIn] Field6 at 16: u32 = ********** to [IN_U32]"));
  EXPECT_THAT(log, HasSubstr("DLL1: Arg0: [EverythingIn] Field5 at 12: i32 = -70000 from [IN_I32]"));
  EXPECT_THAT(log, Not(HasSubstr("u32 = 4000000000 from [IN_U32]")));
  EXPECT_THAT(log, Not(HasSubstr("DLL1: property IN_U32 = \"4000000000\"")));
}

TEST_F(StructsPackage, BrokenLayoutsFailBeforeAnythingIsCalled) {
  const std::string token = "Unrecogonizable token '";
  const std::string tokenEnd = "' in DLL_.ini file.";
  const std::pair<const char*, std::string> cases[] = {
      {"DLL10", "Unrecognizable data type '[UnknownType] Field1: unknown field type 'f64'"},
      {"DLL11",
       "Unrecognizable data type '[BadCount] Field0: bad N in 'char[0]': N is a decimal number of 1 to 65536'."},
      {"DLL12", token + "[NoSuchLayout]: no layout section of that name" + tokenEnd},
      {"DLL13", token + "[TooBigValue] Field1: '256' does not fit u8 (0 to 255)" + tokenEnd},
      {"DLL14", token + "[NoProperty] Field0: '[]' names no property" + tokenEnd},
      {"DLL15", token + "[TooLarge]: the structure is 65537 bytes at " + (k64 ? "64" : "32") +
                    " bits, more than the 65536 a structure may have" + tokenEnd},
      {"DLL16", token + "[TooMany] Field256: more than 256 fields" + tokenEnd},
      {"DLL17",
       token + "[PropertyTooBig] Field0: '200' does not fit i8 (-128 to 127) (the value of [BIGVALUE])" + tokenEnd},
      {"DLL18", token + "[DLL0]: the section of an action, or one that start-up writes, is no layout" + tokenEnd},
  };
  const auto failures = LoggedFailures(run_->Log());
  for (const auto& c : cases) {
    bool found = false;
    for (const auto& failure : failures)
      found = found || (failure.first == c.first && failure.second.rfind(c.second, 0) == 0);
    EXPECT_TRUE(found) << c.first << ": " << c.second << "\n" << testing::PrintToString(failures);
  }
  for (const auto& call : run_->Journal()) EXPECT_NE(call.function, "ReturnWord");
}

}  // namespace
