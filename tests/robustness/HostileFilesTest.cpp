// Staged description files that nobody wrote carefully: items that look like query text,
// files of a thousand sections or several megabytes, other encodings and plain garbage,
// values and properties at and beyond their limits, long argument lists. Each gives its
// defined outcome: the action's message and 1603, or the value cut to what its buffer holds.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ActionRunner.h"
#include "front/ActionExport.h"
#include "support/ByWordWidth.h"
#include "support/StagedFileFixture.h"
#include "support/TestFiles.h"

namespace {

using testing::ElementsAre;
using testing::Eq;
using testing::Gt;
using testing::IsEmpty;

struct OutcomeCase {
  std::string name;
  std::string staged;
  UINT result;
  std::string message;  // empty: no message box
};

void ExpectOutcomes(ActionRunner& runner, const std::vector<OutcomeCase>& cases) {
  for (const OutcomeCase& c : cases) {
    EXPECT_THAT(runner.Run(c.staged), Eq(c.result)) << c.name;
    std::vector<std::string> boxes = runner.TakeBoxTexts();
    if (c.message.empty())
      EXPECT_THAT(boxes, IsEmpty()) << c.name;
    else
      EXPECT_THAT(boxes, ElementsAre(c.message)) << c.name;
    // A module whose call failed stays loaded, its copy with it, until the test lets go.
    ActionRunner::ReleaseKeptModules();
    EXPECT_THAT(runner.TempFilesBesideStaged(), IsEmpty()) << c.name;
  }
}

std::string InvalidFileKey(const std::string& key) { return "File key '" + key + "' is invalid."; }
std::string ExtractFailed(const std::string& row) {
  return "Failed to extract file '" + row + "' from the binary table.";
}
std::string UnknownSource(const std::string& kind) { return "Unknown source '" + kind + "'."; }
std::string NoEntryPoint(const std::string& function) {
  return "Can not find the entry point of function '" + function + "', make sure it is exported.";
}
std::string UnknownType(const std::string& type) { return "Unrecognizable data type '" + type + "'."; }
std::string PropertyGetFailed(const std::string& name) {
  return "Failed to retrieve value of the property '" + name + "' from the MSI package.";
}
std::string FileNotFound(const std::string& path) {
  return "File '" + path + "' can not be found. Make sure the file is on target system or installed already.";
}

std::vector<int> TableSizes(MSIHANDLE session) {
  std::vector<int> sizes;
  for (const char* table : {"File", "Binary", "Component", "CustomAction", "Property", "Directory"})
    sizes.push_back(CountRows(session, std::string("SELECT * FROM `") + table + "`"));
  return sizes;
}

const std::string kNoArgs = "Func=NoArgs\r\nReturn=[NOARGS], NUMBER\r\n";
const char* const kNoArgsResult = "24589";  // 0x600D

// Items written to break out of the quotes of the query they are looked up with. Pasted
// into the query text, the "OR" ones would match rows of their table (the test shows that
// first); handed to the query as a value, none of them matches anything.
TEST(HostileFiles, ItemsThatLookLikeQueryTextAreOnlyNotFound) {
  ActionRunner runner;
  const std::string fileKeyOr = "x'OR`File`<>'x";
  const std::string rowOr = "x'OR`Name`<>'x";
  ASSERT_THAT(CountRows(runner.Session(), "SELECT `Component_` FROM `File` WHERE `File`= '" + fileKeyOr + "'"), Gt(0));
  ASSERT_THAT(CountRows(runner.Session(), "SELECT * FROM `Binary` WHERE `Name`= '" + rowOr + "'"), Gt(0));
  const std::vector<int> before = TableSizes(runner.Session());

  const std::string arith = "zelk_arith.dll";
  ExpectOutcomes(
      runner,
      {
          {"file key that ORs", Section("Installed, " + fileKeyOr, arith, kNoArgs), 1603, InvalidFileKey(fileKeyOr)},
          {"file key with a comment mark", Section("Installed, ArithFile'--", arith, kNoArgs), 1603,
           InvalidFileKey("ArithFile'--")},
          {"file key with a statement after it", Section("Installed, ArithFile';DROP", arith, kNoArgs), 1603,
           InvalidFileKey("ArithFile';DROP")},
          {"file key in doubled quotes", Section("Installed, ''ArithFile''", arith, kNoArgs), 1603,
           InvalidFileKey("''ArithFile''")},
          // The value ends at the first blank, so a key with blanks is looked up as its first word.
          {"file key with SQL words", Section("Installed, ArithFile' OR 1=1 --", arith, kNoArgs), 1603,
           InvalidFileKey("ArithFile'")},
          {"row that ORs", BinarySection(rowOr.c_str(), kNoArgs), 1603, ExtractFailed(rowOr)},
          {"row with a comment mark", BinarySection("Arith'--", kNoArgs), 1603, ExtractFailed("Arith'--")},
          {"row with a statement after it", BinarySection("Arith;DELETE`FROM`Binary", kNoArgs), 1603,
           ExtractFailed("Arith;DELETE`FROM`Binary")},
          {"row as a select", BinarySection("`Name`FROM`Binary`WHERE`Name`='Arith", kNoArgs), 1603,
           ExtractFailed("`Name`FROM`Binary`WHERE`Name`='Arith")},
          // The kind ends at the first quote as well as at the comma.
          {"kind with a quote", Section("Bin'ary, Arith", "", kNoArgs), 1603, UnknownSource("Bin")},
      });

  EXPECT_THAT(TableSizes(runner.Session()), Eq(before));
  // The rows that the items tried to reach are still there and still work.
  EXPECT_THAT(runner.Run(BinarySection("Arith", kNoArgs)), Eq(0u));
  EXPECT_THAT(runner.session.Property("NOARGS"), Eq(kNoArgsResult));
  runner.session.RunCosting();
  EXPECT_THAT(runner.Run(Section("Installed, ArithFile", arith, "Func=NoArgs\r\n")), Eq(1603u))
      << "the installed file is named by its key, but not installed by an opened package";
  EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre(testing::StartsWith("File '")));
}

// Sections DLL0 .. DLL1000, written from the last to the first; every export finds its own.
TEST(HostileFiles, AThousandAndOneSectionsAreEachFoundByTheirExport) {
  ActionRunner runner;
  const std::string module = ModulePath("zelk_arith.dll");
  std::string staged;
  for (int n = 1000; n >= 0; --n)
    staged += LocalSection(module,
                           "Func=Echo\r\nReturn=[ECHO" + std::to_string(n) + "], NUMBER\r\nArg0=in, " +
                               std::to_string(n * 7 + 3) + ", NUMBER\r\n",
                           n);
  StagedFileFixture file(runner.Session(), staged);
  auto start = std::chrono::steady_clock::now();
  int wrong = 0;
  for (int n = 0; n <= 1000; ++n) {
    UINT result = RunActionExport(n, runner.Session());
    std::string value = runner.session.Property(("ECHO" + std::to_string(n)).c_str());
    if (result != 0 || value != std::to_string(n * 7 + 3)) {
      ++wrong;
      ADD_FAILURE() << "DLL" << n << ": result " << result << ", ECHO" << n << "=" << value;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("1001 sections (%zu bytes): 1001 actions in %.1f s\n", staged.size(), seconds);
  EXPECT_THAT(wrong, Eq(0));
  EXPECT_THAT(runner.TakeBoxTexts(), IsEmpty());
}

// Several megabytes: forty thousand sections of other names, an earlier block of the
// action's own section that the last one replaces, and values of a megabyte.
TEST(HostileFiles, AFileOfSeveralMegabytesIsReadWhole) {
  ActionRunner runner;
  std::string filler;
  for (int k = 0; k < 40000; ++k)
    filler += "[Filler" + std::to_string(k) +
              "]\r\nSource=Local\r\nModule=filler.dll\r\nFunc=Nothing\r\nNote=" + std::string(40, 'n') + "\r\n";
  const std::string earlierBlock = BinarySection("Faults", "Func=WriteViolation\r\n");
  const std::string megabyte(1 << 20, 'M');
  std::string staged =
      earlierBlock + filler + "[DLL2]\r\nHuge=" + megabyte + "\r\n" + filler + BinarySection("Arith", kNoArgs);
  ASSERT_THAT(staged.size(), Gt(8u << 20));

  auto start = std::chrono::steady_clock::now();
  EXPECT_THAT(runner.Run(staged), Eq(0u));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f MB staged file: one action in %.2f s\n", staged.size() / 1048576.0, seconds);
  EXPECT_THAT(runner.session.Property("NOARGS"), Eq(kNoArgsResult));

  // A megabyte-long value is read as its first 259 characters.
  EXPECT_THAT(runner.Run(filler + BinarySection("Arith", "Func=" + megabyte + "\r\n")), Eq(1603u));
  EXPECT_THAT(runner.TakeBoxTexts(), ElementsAre(NoEntryPoint(std::string(259, 'M'))));
  EXPECT_THAT(runner.TempFilesBesideStaged(), IsEmpty());
}

std::string Utf16(const std::string& text, bool bigEndian, bool mark) {
  std::string bytes;
  if (mark) bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) {
    if (bigEndian) bytes += '\0';
    bytes += c;
    if (!bigEndian) bytes += '\0';
  }
  return bytes;
}

// Bytes of a fixed pseudo-random sequence; with noZero, none of them is zero.
std::string Garbage(std::size_t size, std::uint32_t seed, bool noZero) {
  std::string bytes;
  while (bytes.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    char c = static_cast<char>(seed >> 24);
    if (noZero && c == '\0') continue;
    bytes += c;
  }
  return bytes;
}

// Every byte from 0x80 to 0xFF once.
std::string HighBytes() {
  std::string bytes;
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  return bytes;
}

TEST(HostileFiles, OtherEncodingsAndGarbage) {
  ActionRunner runner;
  const std::string section = BinarySection("Arith", kNoArgs);
  const std::string noZero = Garbage(64 << 10, 7, true);
  // Without a zero byte the garbage is single-byte text; it begins with a comment line so
  // that its first two bytes can be no UTF-16 mark.
  const std::string garbageThenSection = ";\r\n" + noZero + "\r\n" + section;
  ExpectOutcomes(runner, {
                             {"UTF-16 little-endian with its mark", Utf16(section, false, true), 0, ""},
                             {"UTF-16 little-endian without a mark", Utf16(section, false, false), 0, ""},
                             // Taken as UTF-16 but decoded as little-endian: no name is found.
                             {"UTF-16 big-endian with its mark", Utf16(section, true, true), 1603, UnknownSource("")},
                             {"UTF-16 big-endian without a mark", Utf16(section, true, false), 1603, UnknownSource("")},
                             {"garbage with zero bytes", Garbage(64 << 10, 1, false), 1603, UnknownSource("")},
                             {"garbage with zero bytes before a section", Garbage(4096, 2, false) + "\r\n" + section,
                              1603, UnknownSource("")},
                             {"garbage without zero bytes", ";\r\n" + noZero, 1603, UnknownSource("")},
                             {"garbage without zero bytes before a section", garbageThenSection, 0, ""},
                             // A zero byte after the first 1024 bytes ends single-byte text.
                             {"section after a late zero byte", ";" + std::string(2000, 'x') + '\0' + "\r\n" + section,
                              1603, UnknownSource("")},
                             {"a function name of high bytes", BinarySection("Arith", "Func=" + HighBytes() + "\r\n"),
                              1603, NoEntryPoint(HighBytes())},
                             {"empty file", "", 1603, UnknownSource("")},
                         });
}

// A copy of a fixture module in a scratch folder under a name that makes its full path
// exactly 259 characters long, the most that a value holds.
class ModuleAtTheLimit {
 public:
  explicit ModuleAtTheLimit(const char* module) {
    std::string folder = scratch_.Path() + "\\";
    path_ = folder + std::string(259 - folder.size() - 4, 'm') + ".dll";
    if (!CopyFileA(ModulePath(module).c_str(), path_.c_str(), FALSE)) path_.clear();
  }
  const std::string& Path() const { return path_; }

 private:
  ScratchFolder scratch_;
  std::string path_;
};

// Values are read into buffers of 260 characters: 259 count, the rest is cut away.
TEST(HostileFiles, ValuesAreCutAt259Characters) {
  ActionRunner runner;
  ModuleAtTheLimit module("zelk_arith.dll");
  ASSERT_THAT(module.Path().size(), Eq(259u));
  const std::string missing = "Z:\\no\\such\\folder\\";
  const std::string missing300 = missing + std::string(300 - missing.size(), 'q');
  // "in, \"" and "\", STRING" around the literal: 14 characters.
  auto literal = [](std::size_t entryLength) {
    return "Func=TextLength\r\nReturn=[LENGTH], NUMBER\r\nArg0=in, \"" + std::string(entryLength - 14, 's') +
           "\", STRING\r\n";
  };
  ExpectOutcomes(runner, {
                             {"module path of 259", LocalSection(module.Path(), kNoArgs), 0, ""},
                             {"module path of 260, cut to the 259 that name the module",
                              LocalSection(module.Path() + "x", kNoArgs), 0, ""},
                             {"module path of 300, cut likewise",
                              LocalSection(module.Path() + std::string(41, 'x'), kNoArgs), 0, ""},
                             {"missing module path of 300", LocalSection(missing300, kNoArgs), 1603,
                              FileNotFound(missing300.substr(0, 259))},
                             {"function name of 259", BinarySection("Arith", "Func=" + std::string(259, 'F') + "\r\n"),
                              1603, NoEntryPoint(std::string(259, 'F'))},
                             {"function name of 260", BinarySection("Arith", "Func=" + std::string(260, 'F') + "\r\n"),
                              1603, NoEntryPoint(std::string(259, 'F'))},
                             {"function name of 300", BinarySection("Arith", "Func=" + std::string(300, 'F') + "\r\n"),
                              1603, NoEntryPoint(std::string(259, 'F'))},
                             {"argument entry of 259", BinarySection("Text", literal(259)), 0, ""},
                             // The cut takes the type name's last letter, then the comma before it.
                             {"argument entry of 260", BinarySection("Text", literal(260)), 1603, UnknownType("STRIN")},
                             {"argument entry of 300", BinarySection("Text", literal(300)), 1603, UnknownType("")},
                         });
  runner.Run(BinarySection("Text", literal(259)));
  EXPECT_THAT(runner.session.Property("LENGTH"), Eq("245"));
}

// String arguments and property reads hold 1023 characters and their terminator.
TEST(HostileFiles, PropertiesAreReadUpTo1023Characters) {
  ActionRunner runner;
  runner.session.SetProperty("P1023", std::string(1023, 'p').c_str());
  runner.session.SetProperty("P1024", std::string(1024, 'p').c_str());
  runner.session.SetProperty("P5000", std::string(5000, 'p').c_str());
  runner.session.SetProperty("N1023", ("42" + std::string(1021, ' ')).c_str());
  runner.session.SetProperty("N1024", ("42" + std::string(1022, ' ')).c_str());
  runner.session.SetProperty("GROWS", std::string(1020, 'g').c_str());
  runner.session.SetProperty("CELL", "20");
  const std::string length = "Func=TextLength\r\nReturn=[LENGTH], NUMBER\r\n";
  const std::string echo = "Func=Echo\r\nReturn=[ECHOED], NUMBER\r\n";
  ExpectOutcomes(runner,
                 {
                     {"string of 1023", BinarySection("Text", length + "Arg0=in, [P1023], STRING\r\n"), 0, ""},
                     {"string of 1024", BinarySection("Text", length + "Arg0=in, [P1024], STRING\r\n"), 1603,
                      PropertyGetFailed("P1024")},
                     {"string of 5000", BinarySection("Text", length + "Arg0=inout, [P5000], STRING\r\n"), 1603,
                      PropertyGetFailed("P5000")},
                     {"number of 1023", BinarySection("Arith", echo + "Arg0=in, [N1023], NUMBER\r\n"), 0, ""},
                     {"number of 1024", BinarySection("Arith", echo + "Arg0=in, [N1024], NUMBER\r\n"), 1603,
                      PropertyGetFailed("N1024")},
                     {"pointer of 5000", BinarySection("Arith", echo + "Arg0=in, [P5000], POINTER\r\n"), 1603,
                      PropertyGetFailed("P5000")},
                     // The callee appends to a text of 1020 and stops at the buffer's end.
                     {"string that grows to 1023",
                      BinarySection("Text",
                                    "Func=ExtendText\r\nArg0=inout, [GROWS], STRING\r\n"
                                    "Arg1=inout, [CELL], POINTER\r\n"),
                      0, ""},
                     // A callee that fills all 1024 characters: 1023 of them are written back.
                     {"string left without terminator",
                      BinarySection("Robust", "Func=FillUnterminated\r\nArg0=out, [FILLED], STRING\r\n"), 0, ""},
                 });
  runner.Run(BinarySection("Text", length + "Arg0=in, [P1023], STRING\r\n"));
  EXPECT_THAT(runner.session.Property("LENGTH"), Eq("1023"));
  EXPECT_THAT(runner.session.Property("ECHOED"), Eq("42"));
  EXPECT_THAT(runner.session.Property("GROWS"), Eq(std::string(1020, 'g') + "+ca"));
  EXPECT_THAT(runner.session.Property("CELL"), Eq("41"));
  EXPECT_THAT(runner.session.Property("FILLED"), Eq(std::string(1023, 'z')));
  // A failed read leaves the property as it was.
  EXPECT_THAT(runner.session.Property("P5000").size(), Eq(5000u));
}

std::string Arguments(int count, const std::string& (*entry)(int)) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "Arg" + std::to_string(i) + "=" + entry(i) + "\r\n";
  return lines;
}

const std::string& NumberEntry(int i) {
  static std::string text;
  text = "in, " + std::to_string(i + 1) + ", NUMBER";
  return text;
}

const std::string& CellEntry(int i) {
  static std::string text;
  text = "out, [SQUARE" + std::to_string(i + 1) + "], POINTER";
  return text;
}

// A hundred argument entries make a hundred words, in order; one more or one less than the
// function takes leaves the stack unbalanced. On x64 the caller removes the words: a word
// too few reads the zero slack, a word too many is not read.
TEST(HostileFiles, AHundredArguments) {
  ActionRunner runner;
  const std::string weighted = "Func=Weighted100\r\nReturn=[WEIGHTED], NUMBER\r\n";
  ExpectOutcomes(runner, {
                             {"100 numbers", BinarySection("Robust", weighted + Arguments(100, NumberEntry)), 0, ""},
                             {"99 numbers", BinarySection("Robust", weighted + Arguments(99, NumberEntry)),
                              ByWordWidth(1603u, 0u), ByWordWidth(CorruptedStack("Weighted100"), std::string())},
                             {"101 numbers", BinarySection("Robust", weighted + Arguments(101, NumberEntry)),
                              ByWordWidth(1603u, 0u), ByWordWidth(CorruptedStack("Weighted100"), std::string())},
                             {"100 cells written back",
                              BinarySection("Robust", "Func=Squares100\r\n" + Arguments(100, CellEntry)), 0, ""},
                         });
  // The sum of i * i for i = 1 .. 100.
  EXPECT_THAT(runner.session.Property("WEIGHTED"), Eq("338350"));
  for (int i = 1; i <= 100; ++i)
    EXPECT_THAT(runner.session.Property(("SQUARE" + std::to_string(i)).c_str()), Eq(std::to_string(i * i))) << i;
}

}  // namespace
