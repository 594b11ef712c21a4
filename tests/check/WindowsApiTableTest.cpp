// The Windows API table's reader on a small table of its own: type words, prototypes,
// structures and their typedef names at both widths, and the tables it refuses.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WindowsApiTable.h"

namespace {

using testing::HasSubstr;

// Lines as the generator writes them, a few per kind and width.
const char kTable[] =
    "zelk-windows-api 2\n"
    "# a comment\n"
    "A\t32,64\tSYSTEM_INFO\t_SYSTEM_INFO\n"
    "A\t32,64\tFILETIME\t_FILETIME\n"
    "F\t32,64\tGetSystemInfo\tkernel32.dll\tstdcall/cdecl\tfixed\tsysinfoapi.h\t0 void - void\t4/8 "
    "ptr>struct:_SYSTEM_INFO lpSystemInfo LPSYSTEM_INFO\n"
    "F\t32\tShellExecuteExA\tshell32.dll\tstdcall\tfixed\tshellapi.h\t4 i4 - WINBOOL\t4 "
    "ptr>struct:_SHELLEXECUTEINFOA pExecInfo SHELLEXECUTEINFOA *\n"
    "F\t32\tWindowFromPoint\tuser32.dll\tstdcall\tfixed\twinuser.h\t4 ptr>struct:HWND__ - HWND\t8 struct:tagPOINT "
    "Point POINT\n"
    "F\t32\t_Exit\tmsvcrt.dll\tcdecl\tfixed\tstdlib.h\t0 void - void\t4 i4 _Code int\n"
    "F\t32\t_exit\tmsvcrt.dll,crtdll.dll\tcdecl\tfixed\tstdlib.h\t0 void - void\t4 i4 _Code int\n"
    "F\t32\twsprintfA\tuser32.dll\tcdecl\tvariadic\twinuser.h\t4 i4 - int\t4 ptr>char - LPSTR\t4 ptr>const-char - "
    "LPCSTR\n"
    "F\t64\tGetWindowLongPtrW\tuser32.dll\tcdecl\tfixed\twinuser.h\t8 i8 - LONG_PTR\t8 ptr>struct:HWND__ hWnd "
    "HWND\t4 i4 nIndex int\n"
    "S\t32\t_SYSTEM_INFO\tstruct\t36\t4\tsysinfoapi.h\t0 4 u4 dwOemId\t0 2 u2 wProcessorArchitecture\t"
    "2 2 u2 wReserved\t4 4 u4 dwPageSize\t8 4 ptr>void lpMinimumApplicationAddress\n"
    "S\t32\t_ULARGE_INTEGER\tunion\t8\t8\twinnt.h\t0 8 struct:- u\t0 4 u4 u.LowPart\t4 4 u4 u.HighPart\t0 8 u8 "
    "QuadPart\n"
    "S\t32\tDDEACK\tstruct\t2\t2\tdde.h\t0 2 bits[0:8]>u2 bAppReturnCode\t0 2 bits[15:1]>u2 fAck\n"
    "S\t64\t_SYSTEM_INFO\tstruct\t48\t8\tsysinfoapi.h\t0 4 u4 dwOemId\t8 8 ptr>void lpMinimumApplicationAddress\n"
    "S\t32,64\t_FILETIME\tstruct\t8\t4\tminwindef.h\t0 4 u4 dwLowDateTime\t4 4 u4 dwHighDateTime\n"
    "S\t32,64\t_HOLDER\tstruct\t8/16\t4/8\th.h\t0 4/8 ptr>void First\t4/8 4/8 ptr>void Second\n";

// Reads text, by default the table above, and hands the result back by value. The check is not
// fatal because GoogleTest's ASSERT macros need a void function; a failed read is reported and the
// test carries on with what it got. Pointers looked up in the table are good only while the
// caller's copy lives, so callers keep it in a local.
CWindowsApiTable ReadTable(const std::string& text = kTable) {
  CWindowsApiTable table;
  std::string error;
  EXPECT_TRUE(table.Read(text, error)) << error;
  return table;
}

// Keeps the order of the lookup's answer, so comparing with a list checks order as well as
// content.
std::vector<std::string> Names(const std::vector<const ApiPrototype*>& prototypes) {
  std::vector<std::string> names;
  for (const ApiPrototype* prototype : prototypes) names.push_back(prototype->name);
  return names;
}

TEST(WindowsApiType, EveryWordOfTheGrammarWithItsSteps) {
  using K = ApiTypeKind;
  // What one step should hold. A single number stands for whichever of bytes, count or bit width
  // the kind uses, which keeps the cases short.
  struct Step {
    K kind;
    bool isConst;
    unsigned number;  // bytes, count or bit width, by kind
    const char* record;
  };
  // A word and its steps from the outermost inwards, so "ptr>ptr>const-char" has three, with the
  // const on the last.
  struct Case {
    const char* word;
    std::vector<Step> steps;
  } cases[] = {
      {"void", {{K::Void, false, 0, ""}}},
      {"u4", {{K::Unsigned, false, 4, ""}}},
      {"i8", {{K::Signed, false, 8, ""}}},
      {"f10", {{K::Float, false, 10, ""}}},
      {"ptr>const-wchar", {{K::Pointer, false, 0, ""}, {K::WideChar, true, 0, ""}}},
      {"ptr>char", {{K::Pointer, false, 0, ""}, {K::Char, false, 0, ""}}},
      {"ptr>ptr>const-char", {{K::Pointer, false, 0, ""}, {K::Pointer, false, 0, ""}, {K::Char, true, 0, ""}}},
      {"ptr>struct:HKEY__", {{K::Pointer, false, 0, ""}, {K::Struct, false, 0, "HKEY__"}}},
      {"ptr>const-union:_ULARGE_INTEGER", {{K::Pointer, false, 0, ""}, {K::Union, true, 0, "_ULARGE_INTEGER"}}},
      {"struct:-", {{K::Struct, false, 0, "-"}}},
      {"array[128]>wchar", {{K::Array, false, 128, ""}, {K::WideChar, false, 0, ""}}},
      {"array[8]>u1", {{K::Array, false, 8, ""}, {K::Unsigned, false, 1, ""}}},
      {"bits[15:1]>u2", {{K::BitField, false, 1, ""}, {K::Unsigned, false, 2, ""}}},
      {"ptr>func", {{K::Pointer, false, 0, ""}, {K::Function, false, 0, ""}}},
      {"vector", {{K::Vector, false, 0, ""}}},
      {"other", {{K::Other, false, 0, ""}}},
  };
  for (const Case& c : cases) {
    ApiType type;
    std::string reason;
    ASSERT_TRUE(ParseApiType(c.word, type, reason)) << c.word << ": " << reason;
    // Fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(type.steps.size(), c.steps.size()) << c.word;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const ApiTypeStep& step = type.steps[i];
      const Step& want = c.steps[i];
      EXPECT_EQ(step.kind, want.kind) << c.word << " step " << i;
      EXPECT_EQ(step.isConst, want.isConst) << c.word << " step " << i;
      // Compared for each kind, so a step that is neither struct nor union must leave its record
      // empty. A record without a tag keeps the "-" of "struct:-".
      EXPECT_EQ(step.record, want.record) << c.word << " step " << i;
      // Picks the member that the kind fills. "array[128]>wchar" is checked as 128 by count and
      // then 0 by bytes, as the word wchar states no size; "bits[15:1]>u2" as 1 by bitWidth and
      // then 2 by bytes.
      const unsigned number = step.kind == K::Array      ? step.count
                              : step.kind == K::BitField ? step.bitWidth
                                                         : step.bytes;
      EXPECT_EQ(number, want.number) << c.word << " step " << i;
    }
    // Only the outermost step decides whether a type is a pointer.
    EXPECT_EQ(type.IsPointer(), c.steps.front().kind == K::Pointer) << c.word;
  }
  // The cases have one number per step, and for a bit field that is the width, so the offset is
  // checked on its own.
  ApiType bits;
  std::string reason;
  ASSERT_TRUE(ParseApiType("bits[15:1]>u2", bits, reason));
  EXPECT_EQ(bits.steps[0].bitOffset, 15u);
}

// Beside unknown words, these are good words cut short ("ptr>", "bits[1:]>u4", "const-"), sizes
// out of range ("u0", "u17"), trailing text ("u4x") and a tag with a blank, which would break a
// column apart, since blanks separate its parts. In the last word each step is good by itself; it
// is refused for its length, so the depth of a type has a limit.
TEST(WindowsApiType, WordsOutsideTheGrammarAreRefused) {
  for (const char* word : {"", "ptr>", "ptr", "u", "u0", "u17", "u4x", "x4", "struct:", "struct:a b",
                           "union:", "array[]>u1", "array[8]u1", "array[8]>", "bits[1]>u4", "bits[1:]>u4", "const-",
                           "DWORD", "ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>ptr>char"}) {
    // Fresh for each word, so that a reason left by the word before cannot satisfy the check
    // below.
    ApiType type;
    std::string reason;
    EXPECT_FALSE(ParseApiType(word, type, reason)) << word;
    EXPECT_THAT(reason, HasSubstr("no type word")) << word;
  }
}

TEST(WindowsApiTable, PrototypesByExactNameAtEachWidth) {
  // The prototypes looked up below point into this table, so it has to stay alive to the end of
  // the test.
  const CWindowsApiTable table = ReadTable();
  const ApiPrototype* info32 = table.Function(32, "GetSystemInfo");
  ASSERT_NE(info32, nullptr);
  // The line covers both widths with "stdcall/cdecl" and "4/8": 32 bits takes the first part of
  // each pair, 64 bits the second.
  EXPECT_EQ(info32->convention, ApiConvention::Stdcall);
  EXPECT_EQ(info32->arity, ApiArity::Fixed);
  EXPECT_EQ(info32->header, "sysinfoapi.h");
  EXPECT_EQ(info32->result.type.steps.front().kind, ApiTypeKind::Void);
  // The result column "0 void - void" is a value like any parameter: size 0, type void, no name,
  // spelling void.
  EXPECT_EQ(info32->result.size, 0u);
  ASSERT_EQ(info32->parameters.size(), 1u);
  const ApiValue& parameter = info32->parameters[0];
  EXPECT_EQ(parameter.size, 4u);
  EXPECT_EQ(parameter.name, "lpSystemInfo");
  EXPECT_EQ(parameter.spelling, "LPSYSTEM_INFO");
  // Pointee is dereferenced next, so a null here must end the test.
  ASSERT_NE(parameter.type.Pointee(), nullptr);
  EXPECT_EQ(parameter.type.Pointee()->kind, ApiTypeKind::Struct);
  EXPECT_EQ(parameter.type.Pointee()->record, "_SYSTEM_INFO");

  const ApiPrototype* info64 = table.Function(64, "GetSystemInfo");
  ASSERT_NE(info64, nullptr);
  EXPECT_EQ(info64->convention, ApiConvention::Cdecl);
  // at() throws when there is no parameter, which GoogleTest reports as a failure, where
  // operator[] would be undefined.
  EXPECT_EQ(info64->parameters.at(0).size, 8u);

  // The spelling is the rest of the column, blanks and all; a parameter without a name has none.
  EXPECT_EQ(table.Function(32, "ShellExecuteExA")->parameters.at(0).spelling, "SHELLEXECUTEINFOA *");
  const ApiPrototype* print = table.Function(32, "wsprintfA");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->arity, ApiArity::Variadic);
  EXPECT_EQ(print->convention, ApiConvention::Cdecl);
  // The "-" in the name's place reads as an empty name and is not kept as text.
  EXPECT_EQ(print->parameters.at(1).name, "");
  // LPCSTR and LPSTR differ only in the const of the character pointed to, so it has to sit on the
  // second step.
  EXPECT_TRUE(print->parameters.at(1).type.Pointee()->isConst);
  EXPECT_FALSE(print->parameters.at(0).type.Pointee()->isConst);
  // A structure by value is no pointer, and takes its size.
  const ApiValue& point = table.Function(32, "WindowFromPoint")->parameters.at(0);
  EXPECT_FALSE(point.type.IsPointer());
  // Pointee answers null for a type that is no pointer, so callers must test it before use.
  EXPECT_EQ(point.type.Pointee(), nullptr);
  EXPECT_EQ(point.size, 8u);

  // Each width has its own functions; no other width has any.
  EXPECT_EQ(table.Function(32, "GetWindowLongPtrW"), nullptr);
  EXPECT_NE(table.Function(64, "GetWindowLongPtrW"), nullptr);
  EXPECT_EQ(table.Function(16, "GetSystemInfo"), nullptr);
  // The exact lookup minds letter case, and the next line shows that the beginning of a name is
  // not enough either.
  EXPECT_EQ(table.Function(32, "getsysteminfo"), nullptr);
  EXPECT_EQ(table.Function(32, "GetSystemInf"), nullptr);
  // GetSystemInfo's single line counts once at each width. With the five lines for 32 bits alone
  // that makes 6, and with GetWindowLongPtrW 2 at 64 bits.
  EXPECT_EQ(table.FunctionCount(32), 6u);
  EXPECT_EQ(table.FunctionCount(64), 2u);

  // The DLLs that export each, in the table's order.
  EXPECT_EQ(info32->dlls, std::vector<std::string>{"kernel32.dll"});
  // The DLL column is not a pair, so both widths get the same list.
  EXPECT_EQ(info64->dlls, std::vector<std::string>{"kernel32.dll"});
  // _exit and _Exit differ only in case and have different DLLs, so this also shows that the exact
  // lookup keeps them apart.
  EXPECT_EQ(table.Function(32, "_exit")->dlls, (std::vector<std::string>{"msvcrt.dll", "crtdll.dll"}));
}

// An entry of both widths gives each width the part of each pair "A/B" that is its own.
TEST(WindowsApiTable, EntriesOfBothWidthsTakeTheirPartOfEachPair) {
  const CWindowsApiTable table = ReadTable();
  // _HOLDER has size 8/16, alignment 4/8 and its second field at 4/8 with size 4/8. At 32 bits
  // that is 8, 4, 4 and 4; at 64 bits 16, 8, 8 and 8.
  for (unsigned bits : {32u, 64u}) {
    const ApiStructure* holder = table.Structure(bits, "_HOLDER");
    ASSERT_NE(holder, nullptr) << bits;
    // The size of a pointer in bytes, from which each expected number of _HOLDER follows.
    const unsigned word = bits / 8;
    EXPECT_EQ(holder->size, 2 * word);
    EXPECT_EQ(holder->alignment, word);
    ASSERT_EQ(holder->fields.size(), 2u);
    EXPECT_EQ(holder->fields[1].offset, word);
    EXPECT_EQ(holder->fields[1].size, word);
    EXPECT_EQ(holder->fields[1].name, "Second");
    // A number without a slash in an entry of both widths holds for both: FILETIME has 8 bytes and
    // its second field at offset 4 either way. The name is a typedef, so its A line is covered at
    // both widths too.
    const ApiStructure* time = table.Structure(bits, "FILETIME");
    ASSERT_NE(time, nullptr) << bits;
    EXPECT_EQ(time->size, 8u);
    EXPECT_EQ(time->fields[1].offset, 4u);
  }
}

TEST(WindowsApiTable, PrototypesIgnoringLetterCase) {
  const CWindowsApiTable table = ReadTable();
  EXPECT_EQ(Names(table.FunctionsIgnoringCase(32, "getsysteminfo")), std::vector<std::string>{"GetSystemInfo"});
  EXPECT_EQ(Names(table.FunctionsIgnoringCase(32, "GETSYSTEMINFO")), std::vector<std::string>{"GetSystemInfo"});
  // Two entries that differ only in case both answer, and in this order. That is why the lookup
  // returns a list and not one prototype.
  EXPECT_EQ(Names(table.FunctionsIgnoringCase(32, "_EXIT")), (std::vector<std::string>{"_Exit", "_exit"}));
  // Ignoring case does not loosen the width: the function is listed for 64 bits alone.
  EXPECT_TRUE(table.FunctionsIgnoringCase(32, "getwindowlongptrw").empty());
  EXPECT_EQ(Names(table.FunctionsIgnoringCase(64, "getwindowlongptrw")), std::vector<std::string>{"GetWindowLongPtrW"});
  // The whole name has to match, so a suffix the table lacks finds nothing. An unknown width gives
  // an empty list as well, not an error.
  EXPECT_TRUE(table.FunctionsIgnoringCase(32, "GetSystemInfoA").empty());
  EXPECT_TRUE(table.FunctionsIgnoringCase(8, "GetSystemInfo").empty());
}

TEST(WindowsApiTable, StructuresByTagAndByTypedefWithTheirFields) {
  const CWindowsApiTable table = ReadTable();
  const ApiStructure* info = table.Structure(32, "SYSTEM_INFO");
  ASSERT_NE(info, nullptr);
  // The same pointer, not an equal copy: a typedef leads to the entry of its tag, and the entry
  // keeps the tag as its name.
  EXPECT_EQ(info, table.Structure(32, "_SYSTEM_INFO"));
  EXPECT_EQ(info->name, "_SYSTEM_INFO");
  EXPECT_FALSE(info->isUnion);
  EXPECT_EQ(info->size, 36u);
  EXPECT_EQ(info->alignment, 4u);
  EXPECT_EQ(info->header, "sysinfoapi.h");
  struct Field {
    unsigned offset, size;
    const char* name;
  };
  // The first three fields overlap: dwOemId covers bytes 0 to 3, and the two 2-byte fields lie at
  // 0 and 2 inside it. The reader must keep such fields in the order of the line and not take them
  // for damage.
  const std::vector<Field> want = {{0, 4, "dwOemId"},
                                   {0, 2, "wProcessorArchitecture"},
                                   {2, 2, "wReserved"},
                                   {4, 4, "dwPageSize"},
                                   {8, 4, "lpMinimumApplicationAddress"}};
  // Checked first, because the loop indexes the structure's fields up to the expected number.
  ASSERT_EQ(info->fields.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(info->fields[i].offset, want[i].offset) << want[i].name;
    EXPECT_EQ(info->fields[i].size, want[i].size) << want[i].name;
    EXPECT_EQ(info->fields[i].name, want[i].name);
  }
  EXPECT_TRUE(info->fields[4].type.IsPointer());

  // The 64-bit entry is a line of its own with only two fields here, so the pointer that is field
  // 4 at 32 bits is field 1 at 64.
  const ApiStructure* info64 = table.Structure(64, "SYSTEM_INFO");
  ASSERT_NE(info64, nullptr);
  EXPECT_EQ(info64->size, 48u);
  EXPECT_EQ(info64->fields.at(1).offset, 8u);
  EXPECT_EQ(info64->fields.at(1).size, 8u);

  const ApiStructure* large = table.Structure(32, "_ULARGE_INTEGER");
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(large->isUnion);
  // A member of a nested record keeps its dotted name whole, and its offset counts from the start
  // of the outer record: HighPart lies at 4.
  EXPECT_EQ(large->fields.at(2).name, "u.HighPart");
  EXPECT_EQ(large->fields.at(2).offset, 4u);
  const ApiStructure* ack = table.Structure(32, "DDEACK");
  ASSERT_NE(ack, nullptr);
  // The field's own offset is 0, that of the u2 holding it; the place within those two bytes is in
  // the type's first step.
  EXPECT_EQ(ack->fields.at(1).type.steps.at(0).bitOffset, 15u);

  EXPECT_EQ(table.Structure(64, "_ULARGE_INTEGER"), nullptr);
  EXPECT_EQ(table.Structure(32, "system_info"), nullptr);
  // LPSYSTEM_INFO does occur in the table, but only as the spelling of a parameter. Only A lines
  // make typedef names that can be looked up.
  EXPECT_EQ(table.Structure(32, "LPSYSTEM_INFO"), nullptr);
  EXPECT_EQ(table.Structure(0, "SYSTEM_INFO"), nullptr);
}

TEST(WindowsApiTable, LinesEndingInCarriageReturnsReadTheSame) {
  std::string crlf;
  // Puts a carriage return before each newline and copies the rest, so the text differs from
  // kTable in its line ends alone.
  for (char c : std::string(kTable)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const CWindowsApiTable table = ReadTable(crlf);
  ASSERT_NE(table.Function(32, "ShellExecuteExA"), nullptr);
  // A carriage return left on the line would stick to its last column. So the values checked are
  // the ones that end their lines: a parameter's spelling here, the name of a structure's last
  // field below.
  EXPECT_EQ(table.Function(32, "ShellExecuteExA")->parameters.at(0).spelling, "SHELLEXECUTEINFOA *");
  EXPECT_EQ(table.Structure(32, "SYSTEM_INFO")->fields.back().name, "lpMinimumApplicationAddress");
}

// Each damage of a good table, and the line and reason that the reader gives for it. A table
// it refuses leaves nothing behind, even where it held a table before.
TEST(WindowsApiTable, RefusesDamagedTablesNamingTheLine) {
  const std::string head = "zelk-windows-api 2\n";
  const std::string function = "F\t32\tGetSystemInfo\tkernel32.dll\tstdcall\tfixed\tsysinfoapi.h\t0 void - void";
  const std::string structure =
      "S\t32\t_FILETIME\tstruct\t8\t4\tminwindef.h\t0 4 u4 dwLowDateTime\t4 4 u4 dwHighDateTime";
  // A damaged text and a part of the error it must give. One case gives dwHighDateTime the offset
  // 4/12 in an 8-byte structure: 4 + 4 = 8 fits at 32 bits, but 12 + 4 = 16 does not at 64, so the
  // limits hold for each width by itself. The typedef cases blame the A line, even where a
  // structure follows later: kTable has its A lines first, so a name may come before its
  // structure.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "it is empty"},
      {"# only a comment\n", "it is empty"},
      {"zelk-windows-api 1\n" + function + "\n", "line 1: not a Windows API table"},
      {function + "\n", "line 1: not a Windows API table"},
      {head + "F\t16\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\t0 void - void\n",
       "line 2: no widths of 32, 64 or 32,64 bits: '16'"},
      {head + "F\t64,32\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\t0 void - void\n", "no widths of 32, 64 or 32,64"},
      {head + "X\t32\tGetSystemInfo\tstdcall\n", "line 2: no entry of the kinds F, S, A: 'X'"},
      {head + "F\t32\n", "line 2: no entry"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tpascal\tfixed\th\t0 void - void\n",
       "GetSystemInfo: no calling convention: 'pascal'"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall\tsome\th\t0 void - void\n",
       "neither fixed, variadic nor unprototyped"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\n", "a function's line has 7 columns"},
      {head + "F\t32\tGetSystemInfo\tk.dll,,u.dll\tstdcall\tfixed\th\t0 void - void\n", "no list of DLLs"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\t0 void -\n", "is not SIZE TYPE NAME SPELLING"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\tx void - void\n", "has no number where"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\t0 void - void\t4 DWORD x DWORD\n",
       "no type word: 'DWORD'"},
      // Pairs belong to entries of both widths, and hold two parts.
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall/cdecl\tfixed\th\t0 void - void\n", "no calling convention"},
      {head + "F\t32\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\t0 void - void\t4/8 ptr>void p LPVOID\n",
       "has no number where"},
      {head + "F\t32,64\tGetSystemInfo\tk.dll\tstdcall\tfixed\th\t0 void - void\t4/8/16 ptr>void p LPVOID\n",
       "has no number where"},
      {head + "S\t32,64\t_FILETIME\tstruct\t8/\t4\th\n", "size and alignment are no numbers"},
      {head + "S\t32,64\t_FILETIME\tstruct\t8\t4\th\t0 4 u4 dwLowDateTime\t4/12 4 u4 dwHighDateTime\n",
       "_FILETIME: field dwHighDateTime ends past the structure's 8 bytes"},
      {head + function + "\n" + function + "\n", "line 3: GetSystemInfo is in the table twice at 32 bits"},
      {head + "F\t32,64\tGetSystemInfo\tk.dll\tstdcall/cdecl\tfixed\th\t0 void - void\n" + function + "\n",
       "line 3: GetSystemInfo is in the table twice at 32 bits"},
      {head + "S\t32\t_FILETIME\tstruct\t4\t4\th\t0 4 u4 dwLowDateTime\t4 4 u4 dwHighDateTime\n",
       "_FILETIME: field dwHighDateTime ends past the structure's 4 bytes"},
      {head + "S\t32\t_FILETIME\tclass\t8\t4\th\t0 4 u4 dwLowDateTime\n", "neither struct nor union: 'class'"},
      {head + "S\t32\t_FILETIME\tstruct\t8\tfour\th\n", "size and alignment are no numbers"},
      {head + "S\t32\t_FILETIME\tstruct\t8\t4\th\t0 4 u4\n", "is not OFFSET SIZE TYPE NAME"},
      {head + structure + "\n" + structure + "\n", "line 3: _FILETIME is in the table twice at 32 bits"},
      {head + "A\t32\tFILETIME\t_FILETIME\textra\n", "a typedef's line has 4 columns"},
      {head + "# c\nA\t32\tFILETIME\t_FILETIME\n",
       "line 3: FILETIME names _FILETIME, a structure the table does not have"},
      // A typedef of a structure of the other width only.
      {head + "A\t64\tFILETIME\t_FILETIME\n" + structure + "\n", "line 2: FILETIME names _FILETIME"},
  };
  for (const Case& c : cases) {
    // Starts from a full table each time, so the lookups below can tell a table that was emptied
    // from one that was never filled.
    CWindowsApiTable table = ReadTable();
    std::string error;
    EXPECT_FALSE(table.Read(c.text, error)) << c.text;
    // Matched as a part of the message, so a case may leave out the line number where the reason
    // is what counts.
    EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
    // In the duplicate cases a good GetSystemInfo line was read before the error, so this also
    // shows that entries read up to the damage are dropped.
    EXPECT_EQ(table.Function(32, "GetSystemInfo"), nullptr) << c.text;
    EXPECT_EQ(table.Structure(32, "SYSTEM_INFO"), nullptr) << c.text;
    EXPECT_EQ(table.FunctionCount(32), 0u) << c.text;
  }
}

TEST(WindowsApiTable, LoadingAFileThatIsNotThereNamesIt) {
  CWindowsApiTable table;
  std::string error;
  // An absolute path in a folder that should not exist, so the result does not depend on where the
  // test runs.
  EXPECT_FALSE(LoadWindowsApiTable("/nonexistent/windows-api.txt", table, error));
  // The whole message is compared: the path comes first, and no line is named because nothing was
  // read.
  EXPECT_EQ(error, "/nonexistent/windows-api.txt: cannot be read");
}

}  // namespace
