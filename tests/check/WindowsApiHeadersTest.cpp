// The Windows API table that the build wrote from mingw-w64's headers: prototypes as the
// headers declare them at both widths, and how many of the Windows functions that the
// project's documents, examples and packages call it knows.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SystemFolder.h"
#include "WindowsApiTable.h"

namespace {

using testing::Contains;
using testing::Not;

// The type word of a type, written back in the table's grammar.
std::string Word(const ApiType& type) {
  // Steps run from the outermost inwards, so appending them in order rebuilds the word: a Pointer
  // step and then a const Char step give "ptr>const-char". The tests can then compare whole types
  // as text, and a mismatch prints readably.
  std::string word;
  for (const ApiTypeStep& step : type.steps) {
    // The const goes in ahead of the step's own word because it belongs to that step alone: in
    // "ptr>const-char" the characters are const and the pointer is not.
    if (step.isConst) word += "const-";
    switch (step.kind) {
      case ApiTypeKind::Void:
        word += "void";
        break;
      case ApiTypeKind::Char:
        word += "char";
        break;
      case ApiTypeKind::WideChar:
        word += "wchar";
        break;
      case ApiTypeKind::Signed:
        word += "i" + std::to_string(step.bytes);
        break;
      case ApiTypeKind::Unsigned:
        word += "u" + std::to_string(step.bytes);
        break;
      case ApiTypeKind::Float:
        word += "f" + std::to_string(step.bytes);
        break;
      case ApiTypeKind::Struct:
        // The record's tag is written just as the step holds it, so expectations must use the tag
        // (struct:_GUID) and not a typedef name.
        word += "struct:" + step.record;
        break;
      case ApiTypeKind::Union:
        word += "union:" + step.record;
        break;
      case ApiTypeKind::Pointer:
        // The closing ">" announces a further step. Pointer, array and bit field are the kinds
        // that write one, so "ptr>ptr>wchar" comes from three steps.
        word += "ptr>";
        break;
      case ApiTypeKind::Array:
        word += "array[" + std::to_string(step.count) + "]>";
        break;
      case ApiTypeKind::BitField:
        // Bit offset first, then width: a one-bit field at bit 15 of a two-byte number reads
        // "bits[15:1]>u2".
        word += "bits[" + std::to_string(step.bitOffset) + ":" + std::to_string(step.bitWidth) + "]>";
        break;
      case ApiTypeKind::Function:
        word += "func";
        break;
      case ApiTypeKind::Vector:
        word += "vector";
        break;
      case ApiTypeKind::Other:
        word += "other";
        break;
    }
  }
  return word;
}

// Loads the generated table once and shares it between the tests of the suite, which only look
// things up in it. The members are static because SetUpTestSuite runs before there is any test
// object.
class GeneratedTable : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    table_ = new CWindowsApiTable;
    std::string error;
    // The outcome is kept in loaded_ and not asserted here, so that SetUp can fail each test by
    // itself; the reader's reason is printed once.
    loaded_ = LoadWindowsApiTable(ZELK_WINDOWS_API_TABLE, *table_, error);
    if (!loaded_) std::cerr << error << "\n";
  }
  static void TearDownTestSuite() {
    // The suite owns the table. Pointers that a test took from it end here, and the null makes a
    // later use of table_ show at once.
    delete table_;
    table_ = nullptr;
  }
  // A fatal failure in SetUp keeps GoogleTest from running the test's body, so the bodies may use
  // table_ without asking whether it loaded.
  void SetUp() override { ASSERT_TRUE(loaded_) << "the table " << ZELK_WINDOWS_API_TABLE << " does not load"; }

  static CWindowsApiTable* table_;
  static bool loaded_;
};
CWindowsApiTable* GeneratedTable::table_ = nullptr;
// False until a load succeeds, so a suite whose setup never got that far fails in SetUp too.
bool GeneratedTable::loaded_ = false;

// Functions whose parameters show each part of the type words: text of both kinds, const or
// not, structures by pointer and by value, handles, callbacks, 64-bit values on 32 bits.
TEST_F(GeneratedTable, PrototypesAsTheHeadersDeclareThemAtBothWidths) {
  // One prototype as expected at one width. A function that differs between the widths has a case
  // for each: GetSystemInfo is Stdcall with a 4-byte pointer at 32 bits, Cdecl with an 8-byte one
  // at 64.
  struct Case {
    unsigned bits;
    const char* name;
    ApiConvention convention;
    ApiArity arity;
    const char* header;
    std::string result;
    std::vector<std::string> parameters;  // type words
    // Bytes of each parameter, in step with the type words. A structure by value counts whole:
    // WindowFromPoint's tagPOINT takes 8 bytes at 32 bits, where a pointer would take 4.
    std::vector<unsigned> sizes;
  } cases[] = {
      {32,
       "GetSystemInfo",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "sysinfoapi.h",
       "void",
       {"ptr>struct:_SYSTEM_INFO"},
       {4}},
      {64,
       "GetSystemInfo",
       ApiConvention::Cdecl,
       ApiArity::Fixed,
       "sysinfoapi.h",
       "void",
       {"ptr>struct:_SYSTEM_INFO"},
       {8}},
      {32,
       "RegGetValueA",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "winreg.h",
       "i4",
       {"ptr>struct:HKEY__", "ptr>const-char", "ptr>const-char", "u4", "ptr>u4", "ptr>void", "ptr>u4"},
       {4, 4, 4, 4, 4, 4, 4}},
      {64,
       "RegGetValueA",
       ApiConvention::Cdecl,
       ApiArity::Fixed,
       "winreg.h",
       "i4",
       {"ptr>struct:HKEY__", "ptr>const-char", "ptr>const-char", "u4", "ptr>u4", "ptr>void", "ptr>u4"},
       {8, 8, 8, 4, 8, 8, 8}},
      {32,
       "CLSIDFromString",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "combaseapi.h",
       "i4",
       {"ptr>const-wchar", "ptr>struct:_GUID"},
       {4, 4}},
      {32,
       "MultiByteToWideChar",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "stringapiset.h",
       "i4",
       {"u4", "u4", "ptr>const-char", "i4", "ptr>wchar", "i4"},
       {4, 4, 4, 4, 4, 4}},
      {64,
       "MsiGetPropertyW",
       ApiConvention::Cdecl,
       ApiArity::Fixed,
       "msiquery.h",
       "u4",
       {"u4", "ptr>const-wchar", "ptr>wchar", "ptr>u4"},
       {4, 8, 8, 8}},
      {32,
       "wsprintfA",
       ApiConvention::Cdecl,
       ApiArity::Variadic,
       "winuser.h",
       "i4",
       {"ptr>char", "ptr>const-char"},
       {4, 4}},
      {32,
       "WindowFromPoint",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "winuser.h",
       "ptr>struct:HWND__",
       {"struct:tagPOINT"},
       {8}},
      {32, "GetTickCount64", ApiConvention::Stdcall, ApiArity::Fixed, "sysinfoapi.h", "u8", {}, {}},
      {32,
       "GetDiskFreeSpaceExA",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "fileapi.h",
       "i4",
       {"ptr>const-char", "ptr>union:_ULARGE_INTEGER", "ptr>union:_ULARGE_INTEGER", "ptr>union:_ULARGE_INTEGER"},
       {4, 4, 4, 4}},
      {64,
       "CreateThread",
       ApiConvention::Cdecl,
       ApiArity::Fixed,
       "processthreadsapi.h",
       "ptr>void",
       {"ptr>struct:_SECURITY_ATTRIBUTES", "u8", "ptr>func", "ptr>void", "u4", "ptr>u4"},
       {8, 8, 8, 8, 4, 8}},
      {32,
       "CommandLineToArgvW",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "shellapi.h",
       "ptr>ptr>wchar",
       {"ptr>const-wchar", "ptr>i4"},
       {4, 4}},
      // Only the kernel-mode headers declare it; ntdll exports it.
      {32,
       "RtlGetVersion",
       ApiConvention::Stdcall,
       ApiArity::Fixed,
       "ddk/ntddk.h",
       "i4",
       {"ptr>struct:_OSVERSIONINFOW"},
       {4}},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.name) + " at " + std::to_string(c.bits) + " bits";
    const ApiPrototype* prototype = table_->Function(c.bits, c.name);
    // Fatal, because the lines below dereference the prototype; the first function that is missing
    // therefore ends the test, and the cases after it are not tried.
    ASSERT_NE(prototype, nullptr) << where;
    EXPECT_EQ(prototype->convention, c.convention) << where;
    EXPECT_EQ(prototype->arity, c.arity) << where;
    EXPECT_EQ(prototype->header, c.header) << where;
    EXPECT_EQ(Word(prototype->result.type), c.result) << where;
    // Collecting the parameters into two lists lets one comparison cover number, order and
    // content. The empty lists of GetTickCount64 thus demand that it has no parameters at all.
    std::vector<std::string> words;
    std::vector<unsigned> sizes;
    for (const ApiValue& parameter : prototype->parameters) {
      words.push_back(Word(parameter.type));
      sizes.push_back(parameter.size);
    }
    EXPECT_EQ(words, c.parameters) << where;
    EXPECT_EQ(sizes, c.sizes) << where;
  }
  // Parameter names and the spelling of the header.
  const ApiPrototype* computerName = table_->Function(32, "GetComputerNameA");
  ASSERT_NE(computerName, nullptr);
  // The count must hold before the parameters are indexed below, as operator[] checks nothing.
  ASSERT_EQ(computerName->parameters.size(), 2u);
  EXPECT_EQ(computerName->parameters[0].name, "lpBuffer");
  // The spelling keeps the header's typedef, which the type word loses: LPSTR is "ptr>char" there.
  EXPECT_EQ(computerName->parameters[0].spelling, "LPSTR");
  EXPECT_EQ(computerName->parameters[1].spelling, "LPDWORD");
}

TEST_F(GeneratedTable, MacrosAndInlineFunctionsAreNoFunctions) {
  // GetWindowLongPtrA is a macro for GetWindowLongA at 32 bits and a function at 64;
  // MessageBox is a macro at both.
  EXPECT_EQ(table_->Function(32, "GetWindowLongPtrA"), nullptr);
  EXPECT_NE(table_->Function(64, "GetWindowLongPtrA"), nullptr);
  EXPECT_NE(table_->Function(32, "GetWindowLongA"), nullptr);
  EXPECT_EQ(table_->Function(32, "MessageBox"), nullptr);
  EXPECT_EQ(table_->Function(64, "MessageBox"), nullptr);
  std::vector<std::string> boxes;
  // Looking the name up without regard to case would also turn up an entry called MessageBox under
  // another spelling; comparing the whole list shows that MessageBoxA is the one match.
  for (const ApiPrototype* p : table_->FunctionsIgnoringCase(32, "messageboxa")) boxes.push_back(p->name);
  EXPECT_EQ(boxes, std::vector<std::string>{"MessageBoxA"});
  // The compiler's intrinsics are no DLL's exports.
  EXPECT_EQ(table_->Function(32, "_mm_add_ps"), nullptr);
  // A lower bound and not an exact count, since the number of functions depends on the headers
  // that the table was made from. It catches a table that loads but holds only a fraction of them.
  EXPECT_GT(table_->FunctionCount(32), 5000u);
  EXPECT_GT(table_->FunctionCount(64), 5000u);
}

// --- Coverage of the Windows functions that the project calls in its own texts -------------

struct CalledFunction {
  std::string module;
  std::string name;
  std::string file;
  // Orders by name alone, so a std::set holds one entry per function however many texts call it.
  // The first call inserted stays, and its module and file are the ones a report shows; later
  // calls of that name are dropped.
  bool operator<(const CalledFunction& other) const { return name < other.name; }
};

// Takes its own copy and cuts it at both ends: carriage returns and blanks behind, blanks in
// front. Tabs stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  // A line of blanks is empty by now and start is npos, which substr would answer with an
  // exception.
  return start == std::string::npos ? std::string() : text.substr(start);
}

// The (Module, Func) pairs of each section of a description file, or of a Markdown text's
// INI blocks: a section ends at the next section header or code fence.
void CollectCalls(const std::string& path, const std::string& shownAs, std::vector<CalledFunction>& calls) {
  std::ifstream file(path);
  // GoogleTest's fatal assertions need a function that returns void, hence the out parameter. A
  // file that does not open ends this function only; the caller goes on with the next one.
  ASSERT_TRUE(file) << path;
  CalledFunction current{"", "", shownAs};
  // Ends a section: a pair counts only when both halves were seen, and the reset keeps a Module
  // from reaching into the next section. Closing an empty section adds nothing, so a fence
  // followed by a header does no harm.
  const auto close = [&] {
    if (!current.module.empty() && !current.name.empty()) calls.push_back(current);
    current = CalledFunction{"", "", shownAs};
  };
  std::string line;
  while (std::getline(file, line)) {
    line = Trimmed(line);
    // This must come before the keys are read, so that the finished section is stored before
    // anything of the next one. Opening and closing fences both match.
    if ((!line.empty() && line.front() == '[') || line.rfind("```", 0) == 0) close();
    // rfind with position 0 is a test for a prefix, and 7 is the length of "Module=". The match is
    // exact, so "Module =" is passed over, and a repeated key replaces the earlier value.
    if (line.rfind("Module=", 0) == 0) current.module = line.substr(7);
    if (line.rfind("Func=", 0) == 0) current.name = line.substr(5);
  }
  // The last section has no header or fence after it, so the end of the file has to close it.
  close();
}

std::string FileName(const std::string& path) {
  // Either separator may come last: "a\b/c.dll" gives "c.dll", and a path without one is returned
  // whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The Windows functions are those of a module that the system folder holds (Wine's, here):
// the project's own test modules are never there.
TEST_F(GeneratedTable, HasThePrototypesOfTheWindowsFunctionsTheProjectCalls) {
  const std::string source = ZELK_SOURCE_DIR;
  std::vector<CalledFunction> calls;
  for (const char* text : {"README.md", "docs/REFERENCE.md", "examples/Dll_.ini"})
    CollectCalls(source + "/" + text, text, calls);
  std::vector<std::filesystem::path> packages;
  // Looks at this one folder without descending, in an order the standard leaves open. When two
  // packages call the same function, which of them a report names may therefore vary.
  for (const auto& entry : std::filesystem::directory_iterator(source + "/tests/e2e/packages"))
    if (entry.path().extension() == ".ini") packages.push_back(entry.path());
  // Without this, a moved or emptied folder would quietly shrink the test to the documents.
  ASSERT_FALSE(packages.empty());
  for (const std::filesystem::path& package : packages)
    CollectCalls(package.string(), "tests/e2e/packages/" + package.filename().string(), calls);
  ASSERT_FALSE(calls.empty());

  SystemFolder system;
  ASSERT_TRUE(HostSystemFolder(false, system)) << "no system folder to tell Windows DLLs from the project's own "
                                                  "(Wine's DLLs; scripts/install-deps.sh installs Wine)";
  std::set<CalledFunction> windows;
  std::set<std::string> own;
  // The module's file name alone decides: found in the system folder, the call counts as Windows';
  // otherwise only its name is kept, among the project's own.
  for (const CalledFunction& call : calls)
    if (HasFileNamed(system.path, FileName(call.module)))
      windows.insert(call);
    else
      own.insert(call.name);
  std::vector<std::string> names;
  for (const CalledFunction& call : windows) names.push_back(call.name);
  // The README's own example, and a function of the project's test module, which never counts.
  EXPECT_THAT(names, Contains("GlobalMemoryStatusEx"));
  // These checks guard the split itself. A lookup that found every module would leave own without
  // AddNumbers, and one that found none would leave names without GlobalMemoryStatusEx.
  EXPECT_THAT(own, Contains("AddNumbers"));
  EXPECT_THAT(names, Not(Contains("AddNumbers")));

  // Both widths are measured against the same set of functions, so one that exists at a single
  // width counts as missing at the other.
  for (unsigned bits : {32u, 64u}) {
    std::vector<std::string> missing;
    for (const CalledFunction& call : windows)
      if (!table_->Function(bits, call.name)) missing.push_back(call.module + " " + call.name + " (" + call.file + ")");
    // Missing functions are a subset of windows, so the unsigned difference cannot wrap. With 40
    // functions, 2 missing give 95% and pass, while 3 missing give 92.5% and fail.
    const double share =
        100.0 * static_cast<double>(windows.size() - missing.size()) / static_cast<double>(windows.size());
    std::cout << "Windows functions called in the project's texts with a prototype at " << bits
              << " bits: " << windows.size() - missing.size() << " of " << windows.size() << " (" << share << "%)\n";
    for (const std::string& name : missing) std::cout << "  no prototype at " << bits << " bits: " << name << "\n";
    // Not fatal, so that a shortfall at 32 bits still lets 64 bits be measured and the names be
    // printed.
    EXPECT_GE(share, 95.0) << bits << " bits";
  }
  std::cout << "the functions:";
  for (const std::string& name : names) std::cout << " " << name;
  std::cout << "\n";
}

}  // namespace
