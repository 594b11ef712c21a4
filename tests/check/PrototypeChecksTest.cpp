// Calls of system DLLs against a small table of prototypes of its own: the words at each
// width, the convention, the kinds of text, handle literals at 64 bits, layouts against the
// header's structures, and the names of functions that no header declares.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CheckContext.h"
#include "HostText.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const char kTable[] =
    "zelk-windows-api 2\n"
    "F\t32,64\tGetDiskFreeSpaceExW\tkernel32.dll\tstdcall/cdecl\tfixed\tfileapi.h\t4 i4 - WINBOOL\t4/8 "
    "ptr>const-wchar lpDirectoryName LPCWSTR\t4/8 ptr>union:_ULARGE_INTEGER lpFree PULARGE_INTEGER\t4/8 "
    "ptr>union:_ULARGE_INTEGER lpTotal PULARGE_INTEGER\t4/8 ptr>union:_ULARGE_INTEGER lpTotalFree PULARGE_INTEGER\n"
    "F\t32,64\tSetFilePointerEx\tkernel32.dll\tstdcall/cdecl\tfixed\tfileapi.h\t4 i4 - WINBOOL\t4/8 ptr>void hFile "
    "HANDLE\t8 union:_LARGE_INTEGER liDistanceToMove LARGE_INTEGER\t4/8 ptr>union:_LARGE_INTEGER lpNew "
    "PLARGE_INTEGER\t4 u4 dwMoveMethod DWORD\n"
    "F\t32,64\tGetEnvironmentVariableW\tkernel32.dll\tstdcall/cdecl\tfixed\tprocessenv.h\t4 u4 - DWORD\t4/8 "
    "ptr>const-wchar lpName LPCWSTR\t4/8 ptr>wchar lpBuffer LPWSTR\t4 u4 nSize DWORD\n"
    "F\t32,64\tGetCommandLineA\tkernel32.dll\tstdcall/cdecl\tfixed\tprocessenv.h\t4/8 ptr>char - LPSTR\n"
    "F\t32,64\tRegCloseKey\tadvapi32.dll\tstdcall/cdecl\tfixed\twinreg.h\t4 i4 - LONG\t4/8 ptr>struct:HKEY__ hKey "
    "HKEY\n"
    "F\t32,64\tCloseHandle\tkernel32.dll,kernelbase.dll\tstdcall/cdecl\tfixed\thandleapi.h\t4 i4 - WINBOOL\t4/8 "
    "ptr>void hObject HANDLE\n"
    "F\t32,64\tSleep\tkernel32.dll\tstdcall/cdecl\tfixed\tsynchapi.h\t0 void - void\t4 u4 dwMilliseconds DWORD\n"
    "F\t32,64\tQueryPerformanceCounter\tkernel32.dll\tstdcall/cdecl\tfixed\tprofileapi.h\t4 i4 - WINBOOL\t4/8 "
    "ptr>i8 lpPerformanceCount LONGLONG *\n"
    "F\t32,64\twsprintfA\tuser32.dll\tcdecl\tvariadic\twinuser.h\t4 i4 - int\t4/8 ptr>char - LPSTR\t4/8 "
    "ptr>const-char - LPCSTR\n"
    "S\t32,64\t_ULARGE_INTEGER\tunion\t8\t8\twinnt.h\t0 4 u4 LowPart\t4 4 u4 HighPart\t0 8 u8 QuadPart\n"
    "S\t32,64\t_LARGE_INTEGER\tunion\t8\t8\twinnt.h\t0 4 u4 LowPart\t4 4 i4 HighPart\t0 8 i8 QuadPart\n";

struct Finding {
  std::string code;
  std::string section;
  std::string key;
  std::string message;
};

// The findings of the prototype checks on a description file, in a package of the width
// (0: a description file alone).
std::vector<Finding> Check(const std::string& text, unsigned packageBits) {
  Description ini(HostIniCodePage(0));
  ini.Load(text, HostUtf16ToAnsi(), HostConversionCodePage(0));
  Package package;
  package.platform = packageBits == 64 ? "x64" : "Intel";
  CheckOptions options;
  Diagnostics out;
  CLazyApiTable api([](CWindowsApiTable& table, std::string& error) { return table.Read(kTable, error); });
  CheckContext context{ini, packageBits ? &package : nullptr, options, out, {}};
  context.api = &api;
  CheckPrototypes(context);
  std::vector<Finding> found;
  for (const Diagnostic& d : out.List()) found.push_back({d.rule->code, d.section, d.key, d.message});
  return found;
}

std::vector<std::string> Codes(const std::vector<Finding>& findings) {
  std::vector<std::string> codes;
  for (const Finding& f : findings) codes.push_back(f.code + " " + f.section + " " + f.key);
  return codes;
}

std::string Call(const std::string& module, const std::string& func, const std::string& entries) {
  return "[DLL0]\nModule=" + module + "\nSource=Local\nFunc=" + func + "\n" + entries;
}

const std::string kDiskFree3 = "Arg0=in, 0, NUMBER\nArg1=in, 0, NUMBER\nArg2=in, 0, NUMBER\n";

TEST(PrototypeChecks, ArgumentWordsAtThePackagesWidthOrAtBoth) {
  // One word short: at 32 bits the stack test fails, at 64 a register is read unfilled.
  const auto x86 = Check(Call("kernel32.dll", "GetDiskFreeSpaceExW", kDiskFree3), 32);
  ASSERT_THAT(Codes(x86), ElementsAre("argument-count DLL0 Func"));
  EXPECT_THAT(x86[0].message, HasSubstr("takes 4 argument words, as fileapi.h declares it"));
  EXPECT_THAT(x86[0].message, HasSubstr("3 are described: at 32 bits the call fails its stack test (message 2005)"));
  const auto alone = Check(Call("kernel32.dll", "GetDiskFreeSpaceExW", kDiskFree3), 0);
  ASSERT_THAT(Codes(alone), ElementsAre("argument-count DLL0 Func"));
  EXPECT_THAT(alone[0].message, HasSubstr("; at 64 bits the function reads registers or stack words"));
  EXPECT_THAT(Check(Call("kernel32.dll", "GetDiskFreeSpaceExW", kDiskFree3 + "Arg3=in, 0, NUMBER\n"), 0), IsEmpty());
  // One word more: the stack test at 32 bits; harmless at 64, where the caller removes them.
  const std::string five = kDiskFree3 + "Arg3=in, 0, NUMBER\nArg4=in, 0, NUMBER\n";
  EXPECT_THAT(Codes(Check(Call("kernel32.dll", "GetDiskFreeSpaceExW", five), 32)),
              ElementsAre("argument-count DLL0 Func"));
  EXPECT_THAT(Check(Call("kernel32.dll", "GetDiskFreeSpaceExW", five), 64), IsEmpty());
  // A LARGE_INTEGER by value: two words at 32 bits, one at 64.
  const std::string four = kDiskFree3 + "Arg3=in, 0, NUMBER\n";
  EXPECT_THAT(Check(Call("kernel32.dll", "SetFilePointerEx", four + "Arg4=in, 0, NUMBER\n"), 32), IsEmpty());
  EXPECT_THAT(Check(Call("kernel32.dll", "SetFilePointerEx", four), 64), IsEmpty());
  const auto both = Check(Call("kernel32.dll", "SetFilePointerEx", four), 0);
  ASSERT_THAT(Codes(both), ElementsAre("argument-count DLL0 Func"));
  EXPECT_THAT(both[0].message, HasSubstr("takes 5 argument words (LARGE_INTEGER liDistanceToMove by value takes 2) at "
                                         "32 bits and 4 argument words at 64 bits"));
  // A variadic function takes its fixed words and more.
  const std::string print = "Convention=cdecl\nArg0=out, [P], STRING\n";
  EXPECT_THAT(Codes(Check(Call("user32.dll", "wsprintfA", print), 32)), ElementsAre("argument-count DLL0 Func"));
  EXPECT_THAT(Check(Call("user32.dll", "wsprintfA", print + "Arg1=in, \"%d\", STRING\nArg2=in, 5, NUMBER\n"), 32),
              IsEmpty());
}

// Only a Local module that names a system DLL the headers give the function to is held to it.
TEST(PrototypeChecks, OnlyTheSystemDllsOfTheFunctionAreHeldToItsPrototype) {
  for (const char* module :
       {"kernel32.dll", "KERNEL32.DLL", "kernel32", "C:\\Windows\\System32\\kernel32.dll", "kernelbase.dll"})
    EXPECT_THAT(Codes(Check(Call(module, "CloseHandle", ""), 32)), ElementsAre("argument-count DLL0 Func")) << module;
  for (const char* module : {"C:\\Program Files\\App\\kernel32.dll", "user32.dll", "mine.dll"})
    EXPECT_THAT(Check(Call(module, "CloseHandle", ""), 32), IsEmpty()) << module;
  EXPECT_THAT(Check("[DLL0]\nModule=kernel32.dll\nSource=Binary, Row\nFunc=CloseHandle\n", 32), IsEmpty());
  EXPECT_THAT(Check(Call("kernel32.dll", "closehandle", ""), 32), IsEmpty());
}

TEST(PrototypeChecks, TheConventionAt32Bits) {
  const auto cdecl = Check(Call("kernel32.dll", "Sleep", "Convention=cdecl\nArg0=in, 1, NUMBER\n"), 32);
  ASSERT_THAT(Codes(cdecl), ElementsAre("prototype-convention DLL0 Convention"));
  EXPECT_THAT(cdecl[0].message, HasSubstr("synchapi.h declares Sleep WINAPI (stdcall)"));
  EXPECT_THAT(Check(Call("kernel32.dll", "Sleep", "Convention=cdecl\nArg0=in, 1, NUMBER\n"), 64), IsEmpty());
  const auto stdcall = Check(Call("user32.dll", "wsprintfA", "Arg0=out, [P], STRING\nArg1=in, \"x\", STRING\n"), 32);
  ASSERT_THAT(Codes(stdcall), ElementsAre("prototype-convention DLL0 Func"));
  EXPECT_THAT(stdcall[0].message, HasSubstr("(it takes a variable number of arguments)"));
}

TEST(PrototypeChecks, TextKindsByThePrototypeAndByTheName) {
  const std::string entries =
      "Return=[N], NUMBER\nArg0=in, \"PATH\", WSTRING\nArg1=out, [V], STRING, 4096\n"
      "Arg2=in, 4096, NUMBER\n";
  const auto wide = Check(Call("kernel32.dll", "GetEnvironmentVariableW", entries), 32);
  ASSERT_THAT(Codes(wide), ElementsAre("text-kind DLL0 Arg1"));
  EXPECT_THAT(wide[0].message, HasSubstr("takes a wide text there (LPWSTR lpBuffer)"));
  // Said once for a description file alone, though both widths have the prototype.
  EXPECT_THAT(Codes(Check(Call("kernel32.dll", "GetEnvironmentVariableW", entries), 0)),
              ElementsAre("text-kind DLL0 Arg1"));
  const auto result = Check(Call("kernel32.dll", "GetCommandLineA", "Return=[LINE], WSTRING\n"), 32);
  EXPECT_THAT(Codes(result), ElementsAre("text-kind DLL0 Return"));
  EXPECT_THAT(Check(Call("kernel32.dll", "GetCommandLineA", "Return=[LINE], STRING\n"), 32), IsEmpty());
  // No prototype: the last letter after a small one.
  EXPECT_THAT(Codes(Check(Call("mine.dll", "CopyNameW", "Arg0=in, [N], STRING\nArg1=in, [M], WSTRING\n"), 32)),
              ElementsAre("text-kind DLL0 Arg0"));
  EXPECT_THAT(Codes(Check(Call("mine.dll", "CopyNameA", "Arg0=in, [N], STRING\nArg1=in, [M], WSTRING\n"), 32)),
              ElementsAre("text-kind DLL0 Arg1"));
  for (const char* func : {"CopyName", "DoDRAW", "RAW", "MakeA_", "W"})
    EXPECT_THAT(Check(Call("mine.dll", func, "Arg0=in, [N], STRING\nArg1=in, [M], WSTRING\n"), 32), IsEmpty()) << func;
}

TEST(PrototypeChecks, HandleLiteralsAt64Bits) {
  const auto hex = Check(Call("advapi32.dll", "RegCloseKey", "Arg0=in, 0x80000002, NUMBER\n"), 64);
  ASSERT_THAT(Codes(hex), ElementsAre("handle-literal DLL0 Arg0"));
  EXPECT_THAT(hex[0].message, HasSubstr("HKEY_LOCAL_MACHINE is -2147483646 at both widths"));
  EXPECT_THAT(Codes(Check(Call("advapi32.dll", "RegCloseKey", "Arg0=in, 2147483649, NUMBER\n"), 0)),
              ElementsAre("handle-literal DLL0 Arg0"));
  // The range's ends: HKEY_CLASSES_ROOT, the first sign-extended one, and 0xFFFFFFFF.
  const auto first = Check(Call("advapi32.dll", "RegCloseKey", "Arg0=in, 0x80000000, NUMBER\n"), 64);
  ASSERT_THAT(Codes(first), ElementsAre("handle-literal DLL0 Arg0"));
  EXPECT_THAT(first[0].message, HasSubstr("HKEY_CLASSES_ROOT is -2147483648 at both widths"));
  const auto handle = Check(Call("kernel32.dll", "CloseHandle", "Arg0=in, 0xFFFFFFFF, null_pointer\n"), 64);
  ASSERT_THAT(Codes(handle), ElementsAre("handle-literal DLL0 Arg0"));
  EXPECT_THAT(handle[0].message, HasSubstr("write -1,"));
  // What passes the right word, or is no handle.
  for (const char* value : {"-2147483646", "0xFFFFFFFF80000002", "0x7FFFFFFF", "0x100000000", "[KEY]", "MsiHandle"})
    EXPECT_THAT(Check(Call("advapi32.dll", "RegCloseKey", std::string("Arg0=in, ") + value + ", NUMBER\n"), 64),
                IsEmpty())
        << value;
  EXPECT_THAT(Check(Call("advapi32.dll", "RegCloseKey", "Arg0=in, 0x80000002, NUMBER\n"), 32), IsEmpty());
  EXPECT_THAT(Check(Call("advapi32.dll", "RegCloseKey", "Arg0=inout, [K], POINTER\n"), 64), IsEmpty());
  EXPECT_THAT(Check(Call("kernel32.dll", "Sleep", "Arg0=in, 0xFFFFFFFF, NUMBER\n"), 64), IsEmpty());
}

TEST(PrototypeChecks, StructureLayoutsAgainstTheHeaders) {
  const std::string call = Call("kernel32.dll", "GetDiskFreeSpaceExW",
                                "Arg0=in, [D], WSTRING\nArg1=out, Free, STRUCT\nArg2=out, Free, STRUCT\n"
                                "Arg3=out, Free, STRUCT\n");
  EXPECT_THAT(Check(call + "[Free]\nField0=u64, [F]\n", 0), IsEmpty());
  EXPECT_THAT(Check(call + "[Free]\nField0=u32, [LOW]\nField1=u32, [HIGH]\n", 0), IsEmpty());
  // Too small: one finding at the argument that passes it, for the first argument only once.
  const auto small = Check(call + "[Free]\nField0=u32, [F]\n", 32);
  ASSERT_THAT(Codes(small),
              ElementsAre("layout-header DLL0 Arg1", "layout-header DLL0 Arg2", "layout-header DLL0 Arg3"));
  EXPECT_THAT(small[0].message, HasSubstr("the layout has 4 bytes, the structure 8"));
  EXPECT_THAT(small[0].message, HasSubstr("past the layout's end (message 2011)"));
  // A field that cuts one of the structure's: named at its own line, once for the layout.
  const auto inside = Check(call + "[Free]\nField0=u16\nField1=u32, [F]\nField2=u16\n", 32);
  ASSERT_FALSE(inside.empty());
  EXPECT_EQ(inside[0].section, "Free");
  EXPECT_EQ(inside[0].key, "Field0");
  EXPECT_THAT(inside[0].message, HasSubstr("Field0 (u16) ends at 2, inside LowPart (u32 at 0 .. 4)"));
  // A pointer to a number: the layout's size is the number's.
  const std::string counter = Call("kernel32.dll", "QueryPerformanceCounter", "Arg0=out, Count, STRUCT\n");
  EXPECT_THAT(Check(counter + "[Count]\nField0=i64, [C]\n", 32), IsEmpty());
  EXPECT_THAT(Codes(Check(counter + "[Count]\nField0=u32, [C]\n", 32)), ElementsAre("layout-header Count Field0"));
}

}  // namespace
