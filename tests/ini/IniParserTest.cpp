// Parsing and lookups of INI text, under single-byte and double-byte code pages.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ini/IniNameOrder.h"
#include "ini/IniReferenceReader.h"
#include "ini/IniTestSupport.h"

namespace {

using std::string;

// Number 0 stands for the single-byte page. Any other number must be one that DoubleByte has a
// table for, because its result is dereferenced unchecked and it answers null for others, such as
// 1252.
const IniCodePage& Page(unsigned number) {
  return number == 0 ? IniCodePage::SingleByte() : *IniCodePage::DoubleByte(number);
}

// One text with one lookup in it and the answer that lookup must give; what serves only as the
// description shown for the case.
struct LookupCase {
  const char* what;
  string text;
  string section;
  const char* key;
  // The flag tells whether the section was found, not the key: a missing key in a present section
  // gives true and an empty text, a missing section gives false and the default.
  IniAnswer expected;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookupCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.what; }

class SingleByteLookup : public testing::TestWithParam<LookupCase> {};

// The default is a text that no case has as a value, so a copied default cannot be mistaken for an
// empty value.
TEST_P(SingleByteLookup, AnswersAsTheLinesSay) {
  const LookupCase& c = GetParam();
  IniTable table(IniCodePage::SingleByte());
  table.Parse(c.text);
  EXPECT_EQ(Lookup(table, c.section, c.key, "default"), c.expected);
}

// As long as a CR LF lies ahead, an LF alone is an ordinary byte. In "[s]\na=1\nb=2\r\nc=3\nd=4\n"
// the first line runs up to the CR LF, so a=1 and b=2 are text after the bracket and make no keys.
// Behind it no CR LF is left, so c=3 and d=4 are two lines of section s. In the same way
// "a=1\nb=2\r\n" is one line, whose value is "1\nb=2".
INSTANTIATE_TEST_SUITE_P(
    Lines, SingleByteLookup,
    testing::Values(
        LookupCase{"blanks around key, leading blanks of value kept",
                   "[s]\r\n  key  =  value  \r\n",
                   "s",
                   "key",
                   {true, "  value"}},
        LookupCase{"empty value", "[s]\r\nkey=\r\n", "s", "key", {true, ""}},
        LookupCase{"further equals belong to the value", "[s]\r\na=b=c\r\n", "s", "a", {true, "b=c"}},
        LookupCase{"tab after equals stays", "[s]\r\nkey=\tv\r\n", "s", "key", {true, "\tv"}},
        LookupCase{"semicolon inside a value", "[s]\r\nkey=val;ue\r\n", "s", "key", {true, "val;ue"}},
        LookupCase{"comment after trimming", "[s]\r\n  ;x=1\r\n", "s", ";x", {true, ""}},
        LookupCase{"semicolon inside a key", "[s]\r\nk;x=1\r\n", "s", "k;x", {true, "1"}},
        LookupCase{"key line before first header dropped", "k=1\r\n[s]\r\n", "s", "k", {true, ""}},
        LookupCase{"missing key in existing section ignores default", "[s]\r\na=1\r\n", "s", "b", {true, ""}},
        LookupCase{"missing section copies default", "[s]\r\na=1\r\n", "t", "a", {false, "default"}},
        LookupCase{
            "blanks inside brackets are part of the name", "[ DLL1 ]\r\nk=v\r\n", "DLL1", "k", {false, "default"}},
        LookupCase{"name with blanks found as written", "[ DLL1 ]\r\nk=v\r\n", " DLL1 ", "k", {true, "v"}},
        LookupCase{"text after the bracket ignored", "[DLL1] ; note\r\nk=v\r\n", "DLL1", "k", {true, "v"}},
        LookupCase{"first closing bracket ends the name", "[[a]]\r\nk=v\r\n", "[a", "k", {true, "v"}},
        LookupCase{"unclosed bracket is a key line", "[s]\r\n[DLL1=x\r\n", "s", "[DLL1", {true, "x"}},
        LookupCase{"unclosed bracket without equals skipped", "[s]\r\n[DLL1\r\nk=v\r\n", "s", "k", {true, "v"}},
        LookupCase{"later block of a section replaces the earlier",
                   "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n",
                   "s",
                   "a",
                   {true, ""}},
        LookupCase{"later block keeps its own keys", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s", "b", {true, "2"}},
        LookupCase{"last value of a key wins", "[s]\r\nKey=1\r\nkey=2\r\n", "s", "KEY", {true, "2"}},
        LookupCase{"ASCII case ignored", "[Dll1]\r\nSource=x\r\n", "DLL1", "SOURCE", {true, "x"}},
        LookupCase{"last line without line end", "[s]\r\nk=v", "s", "k", {true, "v"}},
        LookupCase{"last line ending in CR alone", "[s]\r\nk=v\r", "s", "k", {true, "v"}},
        LookupCase{"CR is no blank", "[s]\r\nk=v \r\r\n", "s", "k", {true, "v \r"}},
        LookupCase{"CR-only line ends make one line", "[s]\rk=v\r", "s", "k", {true, ""}},
        LookupCase{"CR-only text starting with a key line", "x=1\r[s]\rk=v\r", "s", "k", {false, "default"}},
        LookupCase{"LF lines before a CR LF join the next line", "[s]\r\na=1\nb=2\r\n", "s", "a", {true, "1\nb=2"}},
        LookupCase{"joined header line ignores the rest", "[s]\na=1\nb=2\r\nc=3\nd=4\n", "s", "a", {true, ""}},
        LookupCase{"LF lines after the last CR LF split", "[s]\na=1\nb=2\r\nc=3\nd=4\n", "s", "d", {true, "4"}},
        LookupCase{"LF-only file", "[s]\nk=v\n", "s", "k", {true, "v"}},
        LookupCase{"empty key is a key", "[s]\r\n=x\r\n", "s", "", {true, "x"}},
        LookupCase{"empty section name", "[]\r\nk=v\r\n", "", "k", {true, "v"}},
        LookupCase{"header behind blanks", "[s]\r\n \t[t] \r\nk=v\r\n", "t", "k", {true, "v"}},
        LookupCase{"tabs trimmed from keys", "[s]\r\n\tkey\t=v\r\n", "s", "key", {true, "v"}},
        LookupCase{
            "section name of 259 bytes", "[" + string(259, 'n') + "]\r\nk=v\r\n", string(259, 'n'), "k", {true, "v"}},
        LookupCase{"value of 300 bytes is cut at 259",
                   "[s]\r\nk=" + string(300, 'v') + "\r\n",
                   "s",
                   "k",
                   {true, string(259, 'v')}}));

// The limit is 259 bytes, as a 260-byte buffer holds with its closing zero; the name here has 300.
// Its header still ends the block of [a], and the next usable header opens a section as usual.
TEST(IniSections, LongerNamesThan259BytesOpenNoSection) {
  IniTable table(IniCodePage::SingleByte());
  const string longName(300, 'n');
  table.Parse("[a]\r\nx=1\r\n[" + longName + "]\r\nk=v\r\n[b]\r\ny=2\r\n");
  EXPECT_EQ(SectionNames(table), (std::vector<string>{"a", "b"}));
  // The entries after the long header belong to no section, not to the one before it.
  EXPECT_EQ(KeyList(table, "a"), string("x\0\0", 3));
  EXPECT_EQ(Lookup(table, longName, "k"), (IniAnswer{false, ""}));
  // An over-long name is dropped, not cut: its first 259 bytes find nothing either.
  EXPECT_EQ(Lookup(table, string(259, 'n'), "k"), (IniAnswer{false, ""}));
  EXPECT_EQ(Lookup(table, "b", "y"), (IniAnswer{true, "2"}));
}

// Letters compare as small ones, so '_' (0x5F) comes before 'd' (0x64). The order goes byte by
// byte, not by number, which puts DLL10 before DLL2. The names written twice appear once, spelled
// as in their first header: dll1 and FileComponent.
TEST(IniSections, ListedInNameOrderWithTheirFirstSpelling) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[FileComponent]\r\n[DLL2]\r\n[_x]\r\n[DLL10]\r\n[dll1]\r\n[DLL1]\r\n[fileCOMPONENT]\r\n");
  EXPECT_EQ(SectionNames(table), (std::vector<string>{"_x", "dll1", "DLL10", "DLL2", "FileComponent"}));
}

// Sorting and searching look at the start of a name first; names that share a long start
// must still be told apart, and found, by what follows it.
TEST(IniSections, NamesSharingALongStartStayApart) {
  // The names share the 19 characters of "CustomActionNumber_", and one of them is just that
  // start. The third header repeats the second in capitals, so its block replaces k=1 by k=3 while
  // the list keeps the small spelling. That leaves three names from four headers.
  IniTable single(IniCodePage::SingleByte());
  single.Parse(
      "[CustomActionNumber_2]\r\nk=2\r\n[customactionnumber_1]\r\nk=1\r\n"
      "[CUSTOMACTIONNUMBER_1]\r\nk=3\r\n[CustomActionNumber_]\r\nk=0\r\n");
  EXPECT_EQ(SectionNames(single),
            (std::vector<string>{"CustomActionNumber_", "customactionnumber_1", "CustomActionNumber_2"}));
  EXPECT_EQ(Lookup(single, "CustomActionNumber_1", "k"), (IniAnswer{true, "3"}));
  EXPECT_EQ(Lookup(single, "CustomActionNumber_3", "k"), (IniAnswer{false, ""}));

  // Eight full-width capitals, then a ninth character that differs.
  const string eight = "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67";
  // The same eight letters as small ones, each 0x21 above its capital: 0x8260 becomes 0x8281. Both
  // spellings take 16 bytes and must lead to the same section.
  const string eightSmall = "\x82\x81\x82\x82\x82\x83\x82\x84\x82\x85\x82\x86\x82\x87\x82\x88";
  IniTable wide(Page(932));
  // The second and third headers name one section, although every letter of the name is in the
  // other case. So two names are listed, the first spelling stays, and k has the value "A" of the
  // later block.
  wide.Parse("[" + eight + "B]\r\nk=b\r\n[" + eight + "a]\r\nk=a\r\n[" + eightSmall + "A]\r\nk=A\r\n");
  EXPECT_EQ(SectionNames(wide), (std::vector<string>{eight + "a", eight + "B"}));
  EXPECT_EQ(Lookup(wide, eightSmall + "b", "k"), (IniAnswer{true, "b"}));
  EXPECT_EQ(Lookup(wide, eight + "A", "k"), (IniAnswer{true, "A"}));
  // The shared start alone was never a header, so matching only the start of a name must not be
  // enough.
  EXPECT_EQ(Lookup(wide, eight, "k"), (IniAnswer{false, ""}));
}

// AppendSectionNames adds behind what the list already holds and does not clear it. The empty name
// is a real section and sorts first.
TEST(IniSections, NamesAppendedToTheCallersListAndStayValid) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[b]\r\n[]\r\n[a]\r\n");
  std::vector<const char*> list{"earlier"};
  table.AppendSectionNames(list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_STREQ(list[0], "earlier");
  EXPECT_STREQ(list[1], "");
  EXPECT_STREQ(list[2], "a");
  EXPECT_STREQ(list[3], "b");
  // Start-up hands the stored names back as sections.
  char value[260];
  // Neither section has a key x, but both exist, so the answer is true and the output becomes
  // empty instead of taking the default "d".
  EXPECT_TRUE(table.GetString(list[1], "x", "d", value, sizeof value));
  EXPECT_TRUE(table.GetString(list[3], "x", "d", value, sizeof value));
  EXPECT_STREQ(value, "");
}

// In turn: no text at all, an empty line, a key before any header, a header behind a semicolon, a
// bracket never closed, and bare LF lines.
TEST(IniSections, EmptyAndUnusableTextsHoldNoSection) {
  for (const char* text : {"", "\r\n", "k=v\r\n", ";[s]\r\n", "[s", "\n\n\n"}) {
    IniTable table(IniCodePage::SingleByte());
    table.Parse(text);
    EXPECT_TRUE(SectionNames(table).empty()) << text;
  }
}

// Nothing of the first text may survive the second Parse, neither its names nor its keys; Clear
// leaves a table without sections.
TEST(IniSections, ParseReplacesTheEarlierContent) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[a]\r\nk=1\r\n");
  table.Parse("[b]\r\nk=2\r\n");
  EXPECT_EQ(SectionNames(table), (std::vector<string>{"b"}));
  EXPECT_EQ(Lookup(table, "a", "k"), (IniAnswer{false, ""}));
  table.Clear();
  EXPECT_TRUE(SectionNames(table).empty());
}

TEST(IniLookup, OutputSizesAreHonoured) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[s]\r\nk=value\r\n");
  char output[8];
  // The filler shows which bytes a call wrote: those past the given size must still be 'X'.
  std::memset(output, 'X', sizeof output);
  // With size 0 not even a closing zero is written, yet the answer is true because the section
  // exists. The return value says nothing about whether the value fitted.
  EXPECT_TRUE(table.GetString("s", "k", "", output, 0));
  EXPECT_EQ(output[0], 'X');
  EXPECT_TRUE(table.GetString("s", "k", "", output, 1));
  EXPECT_EQ(output[0], '\0');
  EXPECT_EQ(output[1], 'X');
  // Size 4 leaves room for three characters and the zero, so "value" is cut to "val". Comparing
  // five bytes also checks that the byte after the zero is untouched.
  EXPECT_TRUE(table.GetString("s", "k", "", output, 4));
  EXPECT_EQ(string(output, 5), string("val\0X", 5));
  // The default is cut by the same rule as a value: "defaults" becomes "def".
  EXPECT_FALSE(table.GetString("t", "k", "defaults", output, 4));
  EXPECT_EQ(string(output, 5), string("def\0X", 5));
  // A negative size writes nothing, like 0, so the buffer keeps the "def" of the call before. The
  // order of these calls matters here.
  EXPECT_TRUE(table.GetString("s", "k", "", output, -5));
  EXPECT_EQ(string(output, 5), string("def\0X", 5));
}

// The section and key exist, so only the null output can make the answer false, for a value as
// well as for the key list.
TEST(IniLookup, NullOutputAnswersFalse) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[s]\r\nk=v\r\n");
  EXPECT_FALSE(table.GetString("s", "k", "", nullptr, 260));
  EXPECT_FALSE(table.GetString("s", nullptr, "", nullptr, 260));
}

// Callers may reuse one buffer for input and output, so a lookup has to be done with the section
// and key texts before it writes the first byte of the output.
TEST(IniLookup, KeyAndDefaultMayLieInTheOutputBuffer) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[DLL1]\r\nArg0=in, 5, NUMBER\r\nArg1=\r\n");
  char buffer[260] = "Arg0";
  EXPECT_TRUE(table.GetString("DLL1", buffer, "", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "in, 5, NUMBER");
  // The value of Arg1 is empty. The buffer holds the key's name before the call, so an empty
  // result proves that the output was written.
  std::strcpy(buffer, "Arg1");
  EXPECT_TRUE(table.GetString("DLL1", buffer, "", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "DLL1");
  EXPECT_TRUE(table.GetString(buffer, "Arg0", "", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "in, 5, NUMBER");
  std::strcpy(buffer, "fallback");
  // The default starts at offset 4 of the output, and "back" has to move to the front of the same
  // buffer. The copy must therefore allow overlap, which memcpy does not.
  EXPECT_FALSE(table.GetString("DLL9", "Arg0", buffer + 4, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "back");
}

// alpha=4 repeats the key Alpha, so the list names it once, in its first spelling. The empty key
// sorts first and shows as a lone zero. The 13 bytes are 1 for the empty key, 6 for "Alpha" and 5
// for "beta" with their zeros, and 1 that closes the list.
TEST(IniKeyList, NamesInNameOrderEachClosedByAZero) {
  IniTable table(IniCodePage::SingleByte());
  table.Parse("[s]\r\nbeta=1\r\nAlpha=2\r\n=3\r\nalpha=4\r\n[empty]\r\n");
  EXPECT_EQ(KeyList(table, "s"), string("\0Alpha\0beta\0\0", 13));
  // Cut at the buffer's size without closing zeros.
  EXPECT_EQ(KeyList(table, "s", 4), string("\0Alp", 4));
  // Seven bytes end exactly behind the zero of "Alpha", so the zero there closes a name and not
  // the list. A caller cannot tell a cut list by its last byte.
  EXPECT_EQ(KeyList(table, "s", 7), string("\0Alpha\0", 7));
  EXPECT_EQ(KeyList(table, "empty"), string("\0\0", 2));
  EXPECT_EQ(KeyList(table, "empty", 1), string("\0", 1));
  EXPECT_EQ(KeyList(table, "empty", 0), string());
  // For a missing section a null key gives the default as a plain string, closed by one zero and
  // not by two.
  char output[4] = "abc";
  EXPECT_FALSE(table.GetString("none", nullptr, "d", output, sizeof output));
  EXPECT_STREQ(output, "d");
}

// Delimiters on the trail byte of a double-byte character do not count; a single-byte code
// page reads the same bytes as plain characters.
struct TrailCase {
  // Like LookupCase, with the code page the text is read under; 0 is the single-byte page, as in
  // Page().
  const char* what;
  unsigned codePage;
  string text;
  string section;
  string key;
  IniAnswer expected;
};

// The page number is printed too, because the same description occurs once for each double-byte
// page.
void PrintTo(const TrailCase& c, std::ostream* out) { *out << c.what << " (" << c.codePage << ")"; }

class TrailByteRule : public testing::TestWithParam<TrailCase> {};

TEST_P(TrailByteRule, SkipsDelimitersOnTrailBytes) {
  const TrailCase& c = GetParam();
  IniTable table(Page(c.codePage));
  table.Parse(c.text);
  EXPECT_EQ(Lookup(table, c.section, c.key.c_str(), "default"), c.expected);
}

// 0x81 is a lead byte in all four double-byte pages, so the cases of the loop hold for each of
// them. Those after the loop show where the pages differ.
std::vector<TrailCase> TrailCases() {
  std::vector<TrailCase> cases;
  for (unsigned page : {932u, 936u, 949u, 950u}) {
    // 0x81 takes the first equals sign as its trail byte, so the second one separates key and
    // value.
    cases.push_back(
        {"equals on a trail byte is part of the key", page, "[s]\r\nk\x81==v\r\n", "s", "k\x81=", {true, "v"}});
    cases.push_back({"closing bracket on a trail byte", page, "[a\x81]]\r\nk=v\r\n", "a\x81]", "k", {true, "v"}});
    // The CR is the trail byte of 0x81, which leaves an LF alone. A CR LF still lies ahead, so
    // that LF ends nothing and the value runs on over "b=1".
    cases.push_back(
        {"CR LF after a lead byte ends no line", page, "[s]\r\nk=\x81\r\nb=1\r\n", "s", "k", {true, "\x81\r\nb=1"}});
    cases.push_back({"LF on a trail byte ends no line", page, "[s]\nk=\x81\nb=1\n", "s", "k", {true, "\x81\nb=1"}});
    cases.push_back({"semicolon after a lead byte", page, "[s]\r\n\x81;=v\r\n", "s", "\x81;", {true, "v"}});
    // Bytes pair up from the left. 0x40 completes the first pair, so the equals sign after it
    // counts; in the value the second 0x81 is a trail byte and cannot take the bracket.
    cases.push_back({"trail byte pairs after a double-byte character",
                     page,
                     "[s]\r\n\x81\x40=\x81\x81]\r\n",
                     "s",
                     "\x81\x40",
                     {true, "\x81\x81]"}});
    // 0x81 swallows the start of the line end, so the line never closes and k is not stored.
    // Section s exists, hence true with an empty value.
    cases.push_back({"lone lead byte before the appended line end drops the last line",
                     page,
                     "[s]\r\nk=v\x81",
                     "s",
                     "k",
                     {true, ""}});
    cases.push_back({"a pair ends before the delimiter", page, "[s]\r\n\x81\x81=v\r\n", "s", "\x81\x81", {true, "v"}});
  }
  // The same bytes as in the loop, but here nothing pairs: the first equals sign ends the key and
  // the second belongs to the value.
  cases.push_back({"single byte: equals after 0x81 counts", 0, "[s]\r\nk\x81==v\r\n", "s", "k\x81", {true, "=v"}});
  cases.push_back({"single byte: bracket after 0x81 counts", 0, "[a\x81]]\r\nk=v\r\n", "a\x81", "k", {true, "v"}});
  // This asks for b, which is an entry of its own only if the CR LF after 0x81 ends the line.
  cases.push_back(
      {"single byte: CR LF after 0x81 ends the line", 0, "[s]\r\nk=\x81\r\nb=1\r\n", "s", "b", {true, "1"}});
  // 932 has single-byte characters between its two lead ranges (half-width katakana).
  cases.push_back({"932: 0xA5 is no lead byte", 932, "[s]\r\nk\xA5==v\r\n", "s", "k\xA5", {true, "=v"}});
  // The text of the 932 case above gives another key here, as 0xA5 pairs with the first equals
  // sign.
  cases.push_back({"936: 0xA5 is a lead byte", 936, "[s]\r\nk\xA5==v\r\n", "s", "k\xA5=", {true, "v"}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(CodePages, TrailByteRule, testing::ValuesIn(TrailCases()));

TEST(IniNameOrder, FullWidthCapitalsFoldInDoubleByteCodePages) {
  struct Pair {
    unsigned page;
    const char* capital;
    const char* small;
  };
  // A, Z, and in 950 V and W, which sit on either side of a row break.
  const Pair pairs[] = {
      {932, "\x82\x60", "\x82\x81"}, {932, "\x82\x79", "\x82\x9A"}, {936, "\xA3\xC1", "\xA3\xE1"},
      {936, "\xA3\xDA", "\xA3\xFA"}, {949, "\xA3\xC1", "\xA3\xE1"}, {949, "\xA3\xDA", "\xA3\xFA"},
      {950, "\xA2\xCF", "\xA2\xE9"}, {950, "\xA2\xE4", "\xA2\xFE"}, {950, "\xA2\xE5", "\xA3\x40"},
      {950, "\xA2\xE8", "\xA3\x43"},
  };
  // The second check shows that the folding comes from the code page: read as single bytes, the
  // two spellings differ in bytes that are no ASCII letters.
  for (const Pair& pair : pairs) {
    EXPECT_EQ(CompareIniNames(Page(pair.page), pair.capital, pair.small), 0) << pair.page << " " << pair.capital;
    EXPECT_NE(CompareIniNames(IniCodePage::SingleByte(), pair.capital, pair.small), 0) << pair.page;
  }
  // The capital next to the range folds to nothing.
  EXPECT_NE(CompareIniNames(Page(932), "\x82\x5F", "\x82\x80"), 0);
}

// Each rule is checked against the single-byte page as well, where the same bytes give the
// opposite result.
TEST(IniNameOrder, TrailBytesAreNeverFoldedAndPairsSortAfterSingleBytes) {
  for (unsigned page : {932u, 936u, 949u, 950u}) {
    const IniCodePage& codePage = Page(page);
    EXPECT_NE(CompareIniNames(codePage, "\x81\x41", "\x81\x61"), 0) << page;
    EXPECT_EQ(CompareIniNames(IniCodePage::SingleByte(), "\x81\x41", "\x81\x61"), 0);
    // 0x815A before 0x815F, although a folded 'z' would sort after '_'.
    EXPECT_LT(CompareIniNames(codePage, "\x81\x5A", "\x81\x5F"), 0) << page;
    // As single bytes, 'Z' folds to 'z' (0x7A), which lies above '_' (0x5F), so the order turns
    // round.
    EXPECT_GT(CompareIniNames(IniCodePage::SingleByte(), "\x81\x5A", "\x81\x5F"), 0);
    // A pair compares as a 16-bit value against single bytes.
    EXPECT_GT(CompareIniNames(codePage, "\x81\x40", "\xFF"), 0) << page;
    // Here the first bytes decide: 0x81 is below 0xFF.
    EXPECT_LT(CompareIniNames(IniCodePage::SingleByte(), "\x81\x40", "\xFF"), 0);
    // A lead byte at the very end is a single byte of its own.
    EXPECT_LT(CompareIniNames(codePage, "a\x81", "a\x81\x40"), 0) << page;
    EXPECT_EQ(CompareIniNames(codePage, "DLL\x81\x40", "dll\x81\x40"), 0) << page;
  }
}

// Sections are found by the hash of their names, or by SameIniName: names the order calls the
// same must be the same to it and hash alike, and names it tells apart should not all share
// one hash.
TEST(IniNameOrder, NamesThatCompareEqualAreTheSameAndHashAlike) {
  const struct {
    unsigned page;
    const char* a;
    const char* b;
  } same[] = {
      {0, "Source", "SOURCE"},
      {0, "dll1", "DLL1"},
      {0, "", ""},
      {932, "DLL\x81\x40", "dll\x81\x40"},
      {932, "\x82\x60x", "\x82\x81X"},
      {932, "a\x81", "A\x81"},
      {936, "\xA3\xC1\xA3\xDA", "\xA3\xE1\xA3\xFA"},
      {949, "k\xA3\xC1", "K\xA3\xE1"},
      {950, "\xA2\xE5W", "\xA3\x40w"},
  };
  // The order is asserted first, since only names it calls equal have to share a hash. A hash that
  // folded less than the order would lose sections written in another case.
  for (const auto& c : same) {
    ASSERT_EQ(CompareIniNames(Page(c.page), c.a, c.b), 0) << c.page << " " << c.a;
    EXPECT_TRUE(SameIniName(Page(c.page), c.a, c.b)) << c.page << " " << c.a;
    EXPECT_EQ(IniNameHash(Page(c.page), c.a), IniNameHash(Page(c.page), c.b)) << c.page << " " << c.a;
  }
  // Several pairs differ by just 0x20, as a capital and its small letter do: '[' and '{', '@' and
  // '`', 0xC4 and 0xE4. Folding by setting that bit without a check for letters would merge them.
  // Others are the start of a longer name.
  const struct {
    unsigned page;
    const char* a;
    const char* b;
  } different[] = {
      {0, "DLL17", "DLL18"}, {0, "DLL1", "DLL10"}, {0, "xLL1", "DLL1"},           {0, "\xC4", "\xE4"},
      {0, "a[", "A{"},       {0, "@", "`"},        {932, "\x81\x41", "\x81\x61"}, {932, "\x82\x60", "\x82\x60x"},
  };
  for (const auto& c : different) {
    ASSERT_NE(CompareIniNames(Page(c.page), c.a, c.b), 0) << c.page << " " << c.a;
    // Asked both ways round, since a comparison that stops at the end of its first name would take
    // "DLL1" for "DLL10" in one direction only.
    EXPECT_FALSE(SameIniName(Page(c.page), c.a, c.b)) << c.page << " " << c.a;
    EXPECT_FALSE(SameIniName(Page(c.page), c.b, c.a)) << c.page << " " << c.a;
  }
  // The set keeps each hash once, so 1000 entries mean that no two of the names collide.
  std::set<std::uint32_t> hashes;
  for (int i = 0; i < 1000; ++i) hashes.insert(IniNameHash(Page(0), "DLL" + std::to_string(i)));
  EXPECT_EQ(hashes.size(), 1000u);
  // Trail bytes that equal letters are not folded.
  EXPECT_NE(IniNameHash(Page(932), "\x81\x41"), IniNameHash(Page(932), "\x81\x61"));
}

// '_' lies between the capitals and the small letters, so "_x" before "A" holds only when letters
// fold to small ones; folding to capitals would reverse it.
TEST(IniNameOrder, SingleByteOrderFoldsToSmallLetters) {
  const IniCodePage& page = IniCodePage::SingleByte();
  EXPECT_LT(CompareIniNames(page, "_x", "a"), 0);
  EXPECT_LT(CompareIniNames(page, "_x", "A"), 0);
  EXPECT_LT(CompareIniNames(page, "DLL1", "DLL10"), 0);
  EXPECT_LT(CompareIniNames(page, "dll10", "DLL2"), 0);
  EXPECT_EQ(CompareIniNames(page, "Source", "SOURCE"), 0);
  EXPECT_LT(CompareIniNames(page, "\xC4", "\xE4"), 0);  // only ASCII letters fold
  EXPECT_LT(CompareIniNames(page, "", "a"), 0);
}

// The module's tables against the ones written out letter by letter for the literal reading.
TEST(IniCodePages, TablesAgreeWithTheLiteralOnes) {
  EXPECT_FALSE(IniCodePage::SingleByte().HasLeadBytes());
  EXPECT_EQ(IniCodePage::DoubleByte(1252), nullptr);
  for (unsigned number : {932u, 936u, 949u, 950u}) {
    const IniCodePage& page = Page(number);
    const IniReferenceCodePage& literal = IniReferenceCodePage::Get(number);
    // Makes sure the literal table is the one asked for, as every check below relies on it.
    ASSERT_EQ(literal.number, number);
    EXPECT_EQ(page.Number(), number);
    for (unsigned byte = 0; byte < 256; ++byte)
      EXPECT_EQ(page.IsLeadByte(static_cast<unsigned char>(byte)), literal.IsLeadByte(static_cast<unsigned char>(byte)))
          << number << " byte " << byte;
    for (int letter = 0; letter < 26; ++letter) {
      EXPECT_EQ(page.FoldDoubleByte(literal.capitals[letter]), literal.smalls[letter])
          << number << " letter " << letter;
      // A small letter folds to itself, so folding a name twice changes nothing.
      EXPECT_EQ(page.FoldDoubleByte(literal.smalls[letter]), literal.smalls[letter]) << number << " letter " << letter;
    }
    // Nothing but the capitals folds: every other pair of the page stays as it is.
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const auto character = static_cast<std::uint16_t>(lead << 8 | trail);
        // Leaves out the capitals, which the letter loop has already checked.
        if (literal.FoldDoubleByte(character) == character) {
          // ASSERT ends the test at the first wrong character instead of reporting up to thousands
          // of them.
          ASSERT_EQ(page.FoldDoubleByte(character), character) << number << " " << std::hex << character;
        }
      }
    }
  }
}

// Random texts rich in delimiters, blanks and lead bytes, read by the table and by the literal
// reading of the rules; every section, key, value and key list must agree.
string RandomText(std::mt19937& random) {
  // A lone lead byte pairs with whatever piece follows, be it a bracket, an equals sign or a line
  // end. The whole lines make sections and keys common, which single pieces seldom form.
  static const char* const pieces[] = {"[",        "]",        "=",        ";",        "\r\n", "\n",   "\r",
                                       " ",        "\t",       "a",        "A",        "b",    "B",    "\x81",
                                       "\x82\x60", "\x82\x81", "\xA3\xC1", "\xA3\xE1", "\xA5", "\xE0", "\xFF",
                                       "[s]\r\n",  "[S]\n",    "k=v\r\n",  "K=w\n",    "_"};
  // Both bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
  std::uniform_int_distribution<int> length(0, 60);
  string text;
  for (int i = length(random); i > 0; --i) text += pieces[pick(random)];
  return text;
}

// Compares from the outside in: the section names with their order and spelling, then each key
// list, then each value. An ASSERT here leaves only this function, so a caller that loops has to
// check for the failure itself.
void ExpectSameAsReference(const IniCodePage& page, const string& text) {
  IniTable table(page);
  table.Parse(text);
  IniReferenceReader reference(page.Number());
  reference.Parse(text);
  std::vector<string> expectedNames;
  for (const auto& section : reference.SectionTable()) expectedNames.push_back(section.first);
  ASSERT_EQ(SectionNames(table), expectedNames) << testing::PrintToString(text);
  for (const auto& section : reference.SectionTable()) {
    string expectedList;
    // A random text has at most 60 pieces of up to 5 bytes, 300 in all, so 4096 holds any key list
    // uncut.
    reference.GetString(section.first, nullptr, "", expectedList, 4096);
    ASSERT_EQ(KeyList(table, section.first), expectedList) << testing::PrintToString(text);
    for (const auto& entry : section.second) {
      string value;
      reference.GetString(section.first, entry.first.c_str(), "", value, 260);
      // Going through c_str() ends the expected value at its first zero, so the two are compared
      // as C strings.
      ASSERT_EQ(Lookup(table, section.first, entry.first.c_str()), (IniAnswer{true, value.c_str()}))
          << testing::PrintToString(text);
    }
  }
}

TEST(IniParser, AgreesWithTheLiteralReadingOnRandomTexts) {
  for (unsigned number : {0u, 932u, 936u, 949u, 950u}) {
    // A fixed seed for each page makes a failing round come up again in the next run.
    std::mt19937 random(number + 1);
    for (int i = 0; i < 3000; ++i) {
      ExpectSameAsReference(Page(number), RandomText(random));
      // Stops after the first text that differs, which the failure message prints in full.
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
