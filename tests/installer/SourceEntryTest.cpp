// The Source entry split, compared with what the standard scan pattern itself reads.
#include <gmock/gmock.h>

#include <cstdio>
#include <string>

#include "installer/SourceEntry.h"

namespace {

using testing::Eq;

struct SplitCase {
  const char* entry;
  const char* kind;
  const char* value;
};

const SplitCase kSplitCases[] = {
    {"Binary,CalcModule", "Binary", "CalcModule"},
    {"Binary,   CalcModule", "Binary", "CalcModule"},
    {"Binary ,CalcModule", "Binary ", "CalcModule"},
    {"binary, CalcModule", "binary", "CalcModule"},
    {"Binary, Calc Module", "Binary", "Calc"},
    {"Local", "Local", ""},
    {"Local, anything", "Local", "anything"},
    {"", "", ""},
    // An empty kind ends the scan before the comma: nothing is read.
    {",CalcModule", "", ""},
    {"Binary,", "Binary", ""},
    {"Binary,   ", "Binary", ""},
    {"Binary,\tCalcModule\tmore", "Binary", "CalcModule"},
    {"Binary,\r\nCalcModule", "Binary", "CalcModule"},
    // A single quote ends the kind like a comma, but only a comma leads on to the value.
    {"Bin'ary, CalcModule", "Bin", ""},
    {"Binary', CalcModule", "Binary", ""},
    // The value runs to the first white space and may hold commas and quotes.
    {"Binary, Calc,Module", "Binary", "Calc,Module"},
    {"Binary, 'Calc'Module'", "Binary", "'Calc'Module'"},
    {"Local,,x", "Local", ",x"},
    {"  Local, x", "  Local", "x"},
    {"Installed, ModuleFile trailing words", "Installed", "ModuleFile"},
    {"Installed,ModuleFile\n", "Installed", "ModuleFile"},
};

TEST(SourceEntry, SplitsKindAndValue) {
  for (const SplitCase& c : kSplitCases) {
    SourceEntry split = SplitSourceEntry(c.entry);
    EXPECT_THAT(std::string(split.kind.c_str()), Eq(c.kind)) << "entry: " << c.entry;
    EXPECT_THAT(std::string(split.value.c_str()), Eq(c.value)) << "entry: " << c.entry;
  }
}

// The entry grammar is defined by the scan pattern "%[^','], %s": the split must read
// every case exactly as the standard library does.
TEST(SourceEntry, ReadsAsTheScanPatternReads) {
  for (const SplitCase& c : kSplitCases) {
    char kind[260] = "";
    char value[260] = "";
    std::sscanf(c.entry, "%259[^','], %259s", kind, value);
    SourceEntry split = SplitSourceEntry(c.entry);
    EXPECT_THAT(std::string(split.kind.c_str()), Eq(kind)) << "entry: " << c.entry;
    EXPECT_THAT(std::string(split.value.c_str()), Eq(value)) << "entry: " << c.entry;
  }
}

// A BinaryDefered value is the path of a copy in the temporary folder, whose name may hold
// blanks and letters of any code page: it runs to the end of the entry.
const SplitCase kDeferredCases[] = {
    {"BinaryDefered,C:\\Temp\\calc.dll", "BinaryDefered", "C:\\Temp\\calc.dll"},
    {"BinaryDefered,C:\\Users\\Ann Lee\\My Temp\\calc.dll", "BinaryDefered", "C:\\Users\\Ann Lee\\My Temp\\calc.dll"},
    {"BinaryDefered, C:\\Temp dir \xE4 \xF6\\calc.dll \t\r\n", "BinaryDefered", "C:\\Temp dir \xE4 \xF6\\calc.dll"},
    {"BinaryDefered,   ", "BinaryDefered", ""},
    {"BinaryDefered", "BinaryDefered", ""},
    // The kind is compared exactly: any other spelling keeps the word rule.
    {"binarydefered,C:\\My Temp\\calc.dll", "binarydefered", "C:\\My"},
    {"BinaryDefered ,C:\\My Temp\\calc.dll", "BinaryDefered ", "C:\\My"},
};

TEST(SourceEntry, ADeferredCopysPathRunsToTheEndOfTheEntry) {
  for (const SplitCase& c : kDeferredCases) {
    SourceEntry split = SplitSourceEntry(c.entry);
    EXPECT_THAT(std::string(split.kind.c_str()), Eq(c.kind)) << "entry: " << c.entry;
    EXPECT_THAT(std::string(split.value.c_str()), Eq(c.value)) << "entry: " << c.entry;
  }
}

TEST(SourceEntry, NullEntryReadsAsEmpty) {
  SourceEntry split = SplitSourceEntry(nullptr);
  EXPECT_TRUE(split.kind.Empty());
  EXPECT_TRUE(split.value.Empty());
}

TEST(SourceEntry, OverlongPartsAreCutToTheirBuffers) {
  std::string longKind(400, 'K');
  std::string longValue(400, 'V');
  SourceEntry split = SplitSourceEntry((longKind + ", " + longValue).c_str());
  EXPECT_THAT(std::string(split.kind.c_str()), Eq(std::string(259, 'K')));
  EXPECT_THAT(std::string(split.value.c_str()), Eq(std::string(259, 'V')));
  SourceEntry path = SplitSourceEntry(("BinaryDefered, " + std::string(200, 'P') + " " + longValue).c_str());
  EXPECT_THAT(std::string(path.value.c_str()), Eq(std::string(200, 'P') + " " + std::string(58, 'V')));
}

}  // namespace
