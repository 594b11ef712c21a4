// The Return and argument entries are read as the standard scanf patterns "%[^','], %s" and
// "%[^','], %[^','], %s" read them. Each case is checked against a table and against the C
// library's own sscanf with those patterns.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call/EntryGrammar.h"

namespace {

struct ScannedReturn {
  std::string property, type;
};
struct ScannedArgument {
  std::string direction, value, type;
};

// The library's reading of a Return entry. Fields that the scan never reaches stay empty.
// The widths only bound the buffers: the entries checked here are shorter.
ScannedReturn LibraryReturn(const std::string& entry) {
  char property[260] = "", type[260] = "";
  std::sscanf(entry.c_str(), "%259[^','], %259s", property, type);
  return {property, type};
}

ScannedArgument LibraryArgument(const std::string& entry) {
  char direction[260] = "", value[260] = "", type[260] = "";
  std::sscanf(entry.c_str(), "%259[^','], %259[^','], %259s", direction, value, type);
  return {direction, value, type};
}

struct ArgumentCase {
  const char* entry;
  const char* direction;
  const char* value;
  const char* type;
};

const ArgumentCase kArgumentCases[] = {
    {"in, [P], STRING", "in", "[P]", "STRING"},
    {"in,[P],STRING", "in", "[P]", "STRING"},                // no blanks at all
    {"in,   \t[P],\n\v\f\r NUMBER", "in", "[P]", "NUMBER"},  // any white space after a comma
    {"in , [P], STRING", "in ", "[P]", "STRING"},            // a list field keeps its blanks
    {" in, [P], STRING", " in", "[P]", "STRING"},            // ... leading ones too
    {"IN, [P], STRING", "IN", "[P]", "STRING"},
    {"in, [P], string", "in", "[P]", "string"},
    {"bad, [P], bogus", "bad", "[P]", "bogus"},
    {"in, [P], NUMBER extra", "in", "[P]", "NUMBER"},  // the rest is ignored
    {"in, [P],   NUMBER   ", "in", "[P]", "NUMBER"},
    {"in, [P], NUMBER,STRING", "in", "[P]", "NUMBER,STRING"},  // the last field stops only at white space
    {"in, [P], NUM'BER", "in", "[P]", "NUM'BER"},
    {"in, Hello World, STRING", "in", "Hello World", "STRING"},
    {"in, \"Hello World\", STRING", "in", "\"Hello World\"", "STRING"},
    {"in, [P] , STRING", "in", "[P] ", "STRING"},
    {"in, [A][B], NUMBER", "in", "[A][B]", "NUMBER"},
    {"inout, 0x10, null_pointer", "inout", "0x10", "null_pointer"},
    {"out, MsiWindowHandle, NUMBER", "out", "MsiWindowHandle", "NUMBER"},
    // The apostrophe ends the value field; no comma follows, so the scan is over.
    {"in, it's, STRING", "in", "it", ""},
    {"in, , NUMBER", "in", "", ""},  // an empty value field ends the scan
    {"in,, NUMBER", "in", "", ""},
    {"'in', [P], STRING", "", "", ""},  // an empty direction field
    {",in, [P], STRING", "", "", ""},
    {"", "", "", ""},
    {"   ", "   ", "", ""},
    {"in", "in", "", ""},
    {"in, [P]", "in", "[P]", ""},
    {"in, [P],", "in", "[P]", ""},
    {"in, [P],   ", "in", "[P]", ""},
    {"in; [P]; STRING", "in; [P]; STRING", "", ""},
};

class ArgumentEntry : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentEntry, ReadsTheFieldsAsTheScanPatternDoes) {
  const ArgumentCase& c = GetParam();
  ArgumentFields fields = ScanArgumentEntry(c.entry);
  EXPECT_STREQ(fields.direction.c_str(), c.direction);
  EXPECT_STREQ(fields.value.c_str(), c.value);
  EXPECT_STREQ(fields.type.c_str(), c.type);

  ScannedArgument library = LibraryArgument(c.entry);
  EXPECT_EQ(library.direction, c.direction) << "the library reads it otherwise";
  EXPECT_EQ(library.value, c.value);
  EXPECT_EQ(library.type, c.type);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgumentEntry, testing::ValuesIn(kArgumentCases));

// A type word as the patterns read it names a type only without a comma; with one, what
// stands before it is the type's name and the fourth field follows.
TEST(ArgumentEntryUnits, ATypeWordWithACommaCarriesTheFourthField) {
  const struct {
    const char* entry;
    const char* typeName;
    bool hasUnits;
    const char* units;
  } cases[] = {
      {"in, [P], STRING", "STRING", false, ""},
      {"in, [P], STRING 4096", "STRING", false, ""},  // blank, no comma: ignored as it always was
      {"in, [P], STRING , 4096", "STRING", false, ""},
      {"in, [P], STRING, 4096", "STRING", true, "4096"},
      {"in, [P], STRING,4096", "STRING", true, "4096"},
      {"in, [P], WSTRING,\t 32768 more", "WSTRING", true, "32768"},
      {"in, [P], STRING, 4096,", "STRING", true, "4096,"},
      {"in, [P], STRING,", "STRING", true, ""},
      {"in, [P], STRING, ", "STRING", true, ""},
      {"in, [P], NUMBER,STRING", "NUMBER", true, "STRING"},
      {"in, [P], ,5", "", true, "5"},
      {"in, [P], GUID", "GUID", false, ""},
      {"in, [P]", "", false, ""},
  };
  for (const auto& c : cases) {
    ArgumentFields fields = ScanArgumentEntry(c.entry);
    EXPECT_STREQ(fields.typeName.c_str(), c.typeName) << c.entry;
    EXPECT_EQ(fields.hasUnits, c.hasUnits) << c.entry;
    EXPECT_STREQ(fields.units.c_str(), c.units) << c.entry;
    // The three fields stay as the pattern reads them.
    EXPECT_EQ(std::string(fields.type.c_str()), LibraryArgument(c.entry).type) << c.entry;
  }
}

// What stands after the last field that the pattern reads: never read, and kept apart so
// that the log and the checker can say so ("STRING 4096", where a blank stands for the comma).
TEST(EntryGrammar, TextAfterTheLastFieldIsKeptApart) {
  const struct {
    const char* entry;
    const char* rest;
  } arguments[] = {
      {"out, [P], STRING", ""},
      {"out, [P], STRING   ", ""},
      {"out, [P], STRING 4096", "4096"},
      {"in, 5, NUMBER ; five", "; five"},
      {"in, [P], STRING, 4096", ""},
      {"in, [P], STRING,4096 x", "x"},
      {"in, [P], WSTRING,\t 32768 more words\t", "more words"},
      {"in, [P], STRING , 4096", ", 4096"},
      {"in, [P]", ""},
      {"in, it's, STRING", ""},  // the scan ended at the apostrophe: nothing was left unread after a type
  };
  for (const auto& c : arguments) EXPECT_STREQ(ScanArgumentEntry(c.entry).rest.c_str(), c.rest) << c.entry;
  const struct {
    const char* entry;
    const char* rest;
  } returns[] = {
      {"[R], NUMBER", ""}, {"[R], NUMBER trailing words", "trailing words"}, {"[R]", ""}, {"[R], NUMBER\t", ""}};
  for (const auto& c : returns) EXPECT_STREQ(ScanReturnEntry(c.entry).rest.c_str(), c.rest) << c.entry;
}

struct ReturnCase {
  const char* entry;
  const char* property;
  const char* type;
};

const ReturnCase kReturnCases[] = {
    {"[R], NUMBER", "[R]", "NUMBER"},
    {"[R],NUMBER", "[R]", "NUMBER"},
    {"[R], null_pointer", "[R]", "null_pointer"},
    {"[R], NUMBER trailing words", "[R]", "NUMBER"},
    {"[R]", "[R]", ""},  // no comma: no type
    {"[R], ", "[R]", ""},
    {"R, NUMBER", "R", "NUMBER"},
    {"[R] , NUMBER", "[R] ", "NUMBER"},
    {"VOID", "VOID", ""},
    {"void", "void", ""},
    {", NUMBER", "", ""},
    {"[it's], NUMBER", "[it", ""},
    {"", "", ""},
};

class ReturnEntry : public testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnEntry, ReadsTheFieldsAsTheScanPatternDoes) {
  const ReturnCase& c = GetParam();
  ReturnFields fields = ScanReturnEntry(c.entry);
  EXPECT_STREQ(fields.property.c_str(), c.property);
  EXPECT_STREQ(fields.type.c_str(), c.type);

  ScannedReturn library = LibraryReturn(c.entry);
  EXPECT_EQ(library.property, c.property) << "the library reads it otherwise";
  EXPECT_EQ(library.type, c.type);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnEntry, testing::ValuesIn(kReturnCases));

// Every text of up to seven characters over the characters that matter to the patterns
// (a letter, comma, apostrophe, blank, tab) reads as the library reads it.
std::vector<std::string> AllShortTexts() {
  const char alphabet[] = {'a', ',', '\'', ' ', '\t'};
  std::vector<std::string> texts{""};
  std::size_t layerStart = 0;
  for (int length = 1; length <= 7; ++length) {
    std::size_t layerEnd = texts.size();
    for (std::size_t i = layerStart; i < layerEnd; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    layerStart = layerEnd;
  }
  return texts;
}

TEST(EntryGrammar, AgreesWithTheLibraryOnEveryShortText) {
  int differences = 0;
  for (const std::string& text : AllShortTexts()) {
    ArgumentFields argument = ScanArgumentEntry(text.c_str());
    ScannedArgument libraryArgument = LibraryArgument(text);
    ReturnFields ret = ScanReturnEntry(text.c_str());
    ScannedReturn libraryReturn = LibraryReturn(text);
    bool same = libraryArgument.direction == argument.direction.c_str() &&
                libraryArgument.value == argument.value.c_str() && libraryArgument.type == argument.type.c_str() &&
                libraryReturn.property == ret.property.c_str() && libraryReturn.type == ret.type.c_str();
    if (!same && ++differences <= 10) ADD_FAILURE() << "reads \"" << text << "\" otherwise";
  }
  EXPECT_EQ(differences, 0);
}

// Entries reach the grammar cut to 259 characters; the longest ones read whole.
TEST(EntryGrammar, ReadsAnEntryOf259Characters) {
  std::string value = "\"" + std::string(259 - 14, 'v') + "\"";
  std::string entry = "in, " + value + ", STRING";
  ASSERT_EQ(entry.size(), 259u);
  ArgumentFields fields = ScanArgumentEntry(entry.c_str());
  EXPECT_EQ(fields.direction, "in");
  EXPECT_EQ(std::string(fields.value.c_str()), value);
  EXPECT_EQ(fields.type, "STRING");
  EXPECT_EQ(std::string(fields.value.c_str()), LibraryArgument(entry).value);
}

// Longer texts never overrun a field: each keeps its first 259 characters.
TEST(EntryGrammar, CutsOverlongFieldsWithoutOverrun) {
  std::string direction(300, 'd'), value(600, 'v'), type(400, 't');
  ArgumentFields fields = ScanArgumentEntry((direction + ", " + value + ", " + type).c_str());
  EXPECT_EQ(std::string(fields.direction.c_str()), direction.substr(0, 259));
  EXPECT_EQ(std::string(fields.value.c_str()), value.substr(0, 259));
  EXPECT_EQ(std::string(fields.type.c_str()), type.substr(0, 259));

  ReturnFields ret = ScanReturnEntry(("[" + value + "], " + type).c_str());
  EXPECT_EQ(ret.property.Length(), 259u);
  EXPECT_EQ(std::string(ret.type.c_str()), type.substr(0, 259));
}

TEST(EntryGrammar, ANullEntryReadsAsEmpty) {
  ArgumentFields fields = ScanArgumentEntry(nullptr);
  EXPECT_TRUE(fields.direction.Empty());
  EXPECT_TRUE(fields.value.Empty());
  EXPECT_TRUE(fields.type.Empty());
  EXPECT_TRUE(ScanReturnEntry(nullptr).property.Empty());
}

}  // namespace
