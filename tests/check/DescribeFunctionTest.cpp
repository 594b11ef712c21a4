// zelk-check --describe on the table that the build wrote: the sections of functions whose
// parameters show each rule, and every function of the table at both widths, whose section
// the checker must then find nothing wrong with.
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CheckContext.h"
#include "DescribeFunction.h"
#include "HostText.h"

namespace {

using testing::HasSubstr;
using testing::Not;

const CWindowsApiTable& Table() {
  static const CWindowsApiTable* table = [] {
    auto* loaded = new CWindowsApiTable;
    std::string error;
    if (!LoadWindowsApiTable(ZELK_WINDOWS_API_TABLE, *loaded, error)) std::cerr << error << "\n";
    return loaded;
  }();
  return *table;
}

std::string Described(const std::string& function, unsigned bits) {
  std::string text;
  EXPECT_TRUE(DescribeFunction(Table(), function, bits, text)) << function << " at " << bits << ": " << text;
  return text;
}

// The entries of the call's section and of each layout, without the comments.
std::vector<std::string> Entries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] != ';') entries.push_back(line);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return entries;
}

TEST(DescribeFunction, SectionsThatShowEachRule) {
  ASSERT_GT(Table().FunctionCount(32), 0u);
  using testing::ElementsAreArray;
  // Text kinds, const pointers in, other pointers inout, a reserved pointer, a byte buffer of a
  // W function, the registry's LONG as an error code, names taken apart when they collide.
  EXPECT_THAT(
      Entries(Described("RegQueryValueExW", 32)),
      ElementsAreArray({"[DLL0]", "Module=advapi32.dll", "Source=Local", "Func=RegQueryValueExW", "Success=zero",
                        "Return=[REGQUERYVALUEEXW], NUMBER", "Arg0=in, [KEY], NUMBER", "Arg1=in, [VALUENAME], WSTRING",
                        "Arg2=in, 0, null_pointer", "Arg3=inout, [TYPE], POINTER", "Arg4=inout, [DATA], WSTRING",
                        "Arg5=inout, [LPCBDATA], POINTER"}));
  // A structure with a size field, a union's last member, pointer-sized numbers, at 64 bits.
  EXPECT_THAT(Entries(Described("GetSystemInfo", 64)),
              ElementsAreArray({"[DLL0]", "Module=kernel32.dll", "Source=Local", "Func=GetSystemInfo", "Success=any",
                                "Arg0=inout, SYSTEM_INFO, STRUCT", "[SYSTEM_INFO]",
                                "Field0=u16, [PROCESSORARCHITECTURE]", "Field1=u16", "Field2=u32, [PAGESIZE]",
                                "Field3=ptr, [MINIMUMAPPLICATIONADDRESS]", "Field4=ptr, [MAXIMUMAPPLICATIONADDRESS]",
                                "Field5=ptr, [ACTIVEPROCESSORMASK]", "Field6=u32, [NUMBEROFPROCESSORS]",
                                "Field7=u32, [PROCESSORTYPE]", "Field8=u32, [ALLOCATIONGRANULARITY]",
                                "Field9=u16, [PROCESSORLEVEL]", "Field10=u16, [PROCESSORREVISION]"}));
  const std::string version = Described("GetVersionExW", 32);
  EXPECT_THAT(version, HasSubstr("Field0=size32\nField1=u32, [MAJORVERSION]\n"));
  EXPECT_THAT(version, HasSubstr("Field5=wchar[128], [CSDVERSION]\n"));
  // Three structures of one type: a layout each, named after its parameter, one field each.
  const std::string disk = Described("GetDiskFreeSpaceExW", 32);
  EXPECT_THAT(disk, HasSubstr("Arg1=inout, FreeBytesAvailableToCaller, STRUCT\n"));
  EXPECT_THAT(disk, HasSubstr("[TotalNumberOfFreeBytes]\nField0=u64, [TOTALNUMBEROFFREEBYTES]\n"));
  // A 64-bit number by value: two words at 32 bits, one at 64; cdecl at 32 bits only.
  EXPECT_THAT(Described("SetFilePointerEx", 32), HasSubstr("Arg1=in, [DISTANCETOMOVE0], NUMBER\nArg2=in, "
                                                           "[DISTANCETOMOVE1], NUMBER\n"));
  EXPECT_THAT(Described("SetFilePointerEx", 64), HasSubstr("Arg1=in, [DISTANCETOMOVE], NUMBER\n"));
  EXPECT_THAT(Described("wsprintfA", 32), HasSubstr("Convention=cdecl\n"));
  EXPECT_THAT(Described("wsprintfA", 64), Not(HasSubstr("Convention=")));
  EXPECT_THAT(Described("CoCreateGuid", 32), HasSubstr("Success=hresult\n"));
  EXPECT_THAT(Described("CoCreateGuid", 32), HasSubstr("Arg0=inout, [PGUID], GUID\n"));
  EXPECT_THAT(Described("RtlGetVersion", 32), HasSubstr("Module=ntdll.dll\n"));
  // Comments stand on lines of their own: an entry ends at its type (or buffer size).
  for (const std::string& entry : Entries(disk)) EXPECT_THAT(entry, Not(HasSubstr(";"))) << entry;

  std::string text;
  EXPECT_FALSE(DescribeFunction(Table(), "getsysteminfo", 32, text));
  EXPECT_THAT(text, HasSubstr("letter case counts: GetSystemInfo"));
  EXPECT_FALSE(DescribeFunction(Table(), "GetWindowLongPtrW", 32, text));
  EXPECT_THAT(text, HasSubstr("(they declare it at 64 bits)"));
}

// Every function of the table at both widths: the section it prints must be one that the
// checker, with the same table, finds no error or warning in at that width.
TEST(DescribeFunction, EverySectionChecksClean) {
  std::size_t described = 0, refused = 0;
  std::vector<std::string> faults;
  for (unsigned bits : {32u, 64u}) {
    CLazyApiTable table([](CWindowsApiTable& into, std::string& error) {
      return LoadWindowsApiTable(ZELK_WINDOWS_API_TABLE, into, error);
    });
    for (const std::string& name : Table().FunctionNames(bits)) {
      std::string text;
      if (!DescribeFunction(Table(), name, bits, text)) {
        ++refused;
        continue;
      }
      ++described;
      Description ini(HostIniCodePage(0));
      ini.Load(text, HostUtf16ToAnsi(), HostConversionCodePage(0));
      Package package;
      package.platform = bits == 64 ? "x64" : "Intel";
      CheckOptions options;
      Diagnostics out;
      CheckContext context{ini, &package, options, out, {}};
      context.api = &table;
      CheckSections(context);
      CheckLayouts(context);
      CheckPrototypes(context);
      for (const Diagnostic& d : out.List())
        if (d.rule->level != Severity::kNote && faults.size() < 200)
          faults.push_back(name + " at " + std::to_string(bits) + ": " + d.rule->code + " [" + d.section + "] " +
                           d.key + ": " + d.message);
    }
  }
  std::cout << described << " sections described, " << refused << " functions refused\n";
  EXPECT_GT(described, 15000u);
  EXPECT_THAT(faults, testing::IsEmpty());
}

}  // namespace
