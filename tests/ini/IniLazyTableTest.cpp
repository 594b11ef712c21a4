#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/IniLazyTable.h"
#include "ini/IniReferenceReader.h"
#include "ini/IniTable.h"

namespace {

using testing::Eq;

// Everything a caller can ask of a table about one section name, as one text: the answer
// and output of a lookup of every key that text mentions, of missing keys, of the key list
// at several buffer sizes.
std::string Answers(const IniTable& eager, const IniLazyTable& lazy, const std::string& section,
                    const std::vector<std::string>& keys, std::string& lazyAnswers) {
  std::string eagerAnswers;
  lazyAnswers.clear();
  auto ask = [&](const char* key, std::int32_t size) {
    char a[300], b[300];
    std::memset(a, '#', sizeof a);
    std::memset(b, '#', sizeof b);
    bool foundA = eager.GetString(section.c_str(), key, "dflt", a, size);
    bool foundB = lazy.GetString(section.c_str(), key, "dflt", b, size);
    eagerAnswers += std::to_string(foundA) + std::string(a, sizeof a) + "|";
    lazyAnswers += std::to_string(foundB) + std::string(b, sizeof b) + "|";
    // Both texts are the same: the value a lookup gives stands at the same offset.
    std::size_t offsetA = 0, offsetB = 0;
    eagerAnswers +=
        std::to_string(eager.ValueOffset(section.c_str(), key, offsetA)) + "@" + std::to_string(offsetA) + "|";
    lazyAnswers +=
        std::to_string(lazy.ValueOffset(section.c_str(), key, offsetB)) + "@" + std::to_string(offsetB) + "|";
  };
  for (const std::string& key : keys) ask(key.c_str(), 260);
  ask("no such key", 260);
  for (std::int32_t size : {0, 1, 2, 7, 260}) ask(nullptr, size);
  ask("", 1);
  return eagerAnswers;
}

// Parses text both ways and compares every answer: the section list, and the lookups of
// every name and key the text could mean (taken from its bracket and equals pieces, and
// their case variants).
void ExpectSameAnswers(const IniCodePage& page, const std::string& text, const std::string& label) {
  IniTable eager(page);
  IniLazyTable lazy(page);
  eager.Parse(text);
  lazy.Parse(text);

  std::vector<const char*> eagerNames, lazyNames;
  eager.AppendSectionNames(eagerNames);
  lazy.AppendSectionNames(lazyNames);
  std::vector<std::string> a(eagerNames.begin(), eagerNames.end()), b(lazyNames.begin(), lazyNames.end());
  ASSERT_THAT(b, Eq(a)) << label;

  std::vector<std::string> names(a.begin(), a.end());
  std::vector<std::string> keys;
  for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
    std::size_t close = text.find(']', open);
    if (close != std::string::npos) names.push_back(text.substr(open + 1, close - open - 1));
  }
  for (std::size_t start = 0, equals; (equals = text.find('=', start)) != std::string::npos; start = equals + 1) {
    std::size_t from = text.find_last_of("\r\n", equals);
    from = from == std::string::npos ? 0 : from + 1;
    std::string key = text.substr(from, equals - from);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.erase(0, 1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    keys.push_back(key);
  }
  std::size_t count = names.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string upper = names[i];
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? c - 32 : c;
    names.push_back(upper);
  }
  names.push_back("missing");
  for (const std::string& name : names) {
    std::string lazyAnswers;
    std::string eagerAnswers = Answers(eager, lazy, name, keys, lazyAnswers);
    ASSERT_THAT(lazyAnswers, Eq(eagerAnswers)) << label << " section '" << name << "'";
  }
}

const IniCodePage& ShiftJis() { return *IniCodePage::DoubleByte(932); }

// The offsets point at what a tool shows as the entry's line: the last header of a
// section, the last value of a key.
TEST(IniLazyTable, PlacesHeadersAndValuesInTheText) {
  const std::string text = "; c\r\n[DLL1]\r\nA=1\r\n[Other]\r\n  [dll1]\r\nA=2\r\nB= x\r\nb=3\r\n";
  IniLazyTable lazy(IniCodePage::SingleByte());
  lazy.Parse(text);
  std::size_t offset = 0;
  ASSERT_TRUE(lazy.HeaderOffset("DLL1", offset));
  EXPECT_EQ(offset, text.find("  [dll1]"));
  ASSERT_TRUE(lazy.ValueOffset("DLL1", "a", offset));
  EXPECT_EQ(offset, text.find("2\r\nB"));
  ASSERT_TRUE(lazy.ValueOffset("DLL1", "B", offset));
  EXPECT_EQ(offset, text.find("3\r\n"));
  EXPECT_FALSE(lazy.ValueOffset("DLL1", "C", offset));
  EXPECT_FALSE(lazy.ValueOffset("Missing", "A", offset));
  EXPECT_FALSE(lazy.HeaderOffset("Missing", offset));
  EXPECT_EQ(lazy.Text().substr(0, 3), "; c");
}

TEST(IniLazyTable, AnswersAsTheWholeTableOnTheReadingRules) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"description file", "[DLL1]\r\nModule=a.dll\r\nSource=Local\r\n\r\n[DLL2]\r\nFunc=F\r\nArg0=in, 1, NUMBER\r\n"},
      {"repeated section: first header's case, last block's keys",
       "[dll1]\r\nA=1\r\nB=2\r\n[Other]\r\nX=1\r\n[DLL1]\r\nA=3\r\n"},
      {"repeated key: first spelling, last value", "[S]\r\nkey=1\r\nKEY=2\r\n"},
      {"keys before the first header", "A=1\r\n[S]\r\nB=2\r\n"},
      {"LF lines before a later CR LF join the line it ends", "[S]\nA=1\nB=2\r\nC=3\n[T]\nD=4\n"},
      {"LF lines only", "[S]\nA=1\n[T]\nB=2"},
      {"CR alone ends nothing", "[S]\rA=1\r[T]\rB=2\r"},
      {"header text after the bracket, blanks inside", "[S] ; note\r\nA=1\r\n[ S ]\r\nB=2\r\n[[a]]\r\nC=3\r\n"},
      {"empty name, empty key, empty value", "[]\r\n=1\r\nk=\r\n"},
      {"header without bracket is a key line", "[S]\r\n[T=x\r\n[U\r\n"},
      {"over-long name opens nothing",
       "[S]\r\nA=1\r\n[" + std::string(260, 'n') + "]\r\nB=2\r\n[" + std::string(259, 'm') + "]\r\nC=3\r\n"},
      {"no final line end", "[S]\r\nA=1"},
      {"empty text", ""},
  };
  for (const auto& c : cases) ExpectSameAnswers(IniCodePage::SingleByte(), c.text, c.name);
}

TEST(IniLazyTable, AnswersAsTheWholeTableWithDoubleByteCharacters) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"brackets and equals signs on trail bytes", "[\x81]x]\r\n\x81=a=b\r\n[\x83\x5D]\r\nk=\x81\r\n"},
      {"a CR taken as a trail byte", "[S]\r\nA=\x81\r\nB=2\r\n[T]\r\nC=3\r\n"},
      {"a lead byte at the very end", "[S]\r\nA=1\r\n[T]\r\nB=\x81"},
      {"full-width capitals fold", "[\x82\x60]\r\nA=1\r\n[\x82\x81]\r\nB=2\r\n"},
  };
  for (const auto& c : cases) ExpectSameAnswers(ShiftJis(), c.text, c.name);
}

// A checker asks for every section of a big file and the line of every key: each walk of a
// block must search that block, never the rest of the text for a CR LF that is not there,
// and the key lines of a block come from one walk, not one per key. Counted, not timed: the
// searches of every lookup together stay within a few times the text, where a walk too far
// per block or per key costs hundreds of times.
TEST(IniLazyTable, LookupsOfEverySectionAndKeySearchAboutTheTextOnce) {
  constexpr int kCount = 2000;
  std::string sectionsLf, sectionsMixed, keysLf = "[S]\n";
  for (int n = 0; n < kCount; ++n) {
    const std::string number = std::to_string(n);
    sectionsLf += "[S" + number + "]\nModule=m.dll\nKey=v" + number + "\n";
    // CR LF in the first half, LF alone after the last CR LF.
    sectionsMixed += "[S" + number + (n < kCount / 2 ? "]\r\nKey=v" + number + "\r\n" : "]\nKey=v" + number + "\n");
    keysLf += "Key" + number + "=v" + number + "\n";
  }
  std::string keysCrLf;
  for (char c : keysLf) keysCrLf += c == '\n' ? "\r\n" : std::string(1, c);
  const struct {
    const char* name;
    const IniCodePage& page;
    std::string text;
    bool manySections;  // else the keys of one section
  } cases[] = {
      {"sections, LF alone", IniCodePage::SingleByte(), sectionsLf, true},
      {"sections, CR LF then LF alone", IniCodePage::SingleByte(), sectionsMixed, true},
      {"sections, LF alone, double-byte code page", ShiftJis(), sectionsLf, true},
      {"keys of one section, CR LF", IniCodePage::SingleByte(), keysCrLf, false},
      {"keys of one section, LF alone", IniCodePage::SingleByte(), keysLf, false},
  };
  for (const auto& c : cases) {
    IniLazyTable lazy(c.page);
    lazy.Parse(c.text);
    int right = 0;
    for (int n = 0; n < kCount; ++n) {
      const std::string number = std::to_string(n);
      const std::string section = c.manySections ? "S" + number : "S";
      const std::string key = c.manySections ? "Key" : "Key" + number;
      const std::string value = "v" + number;
      char read[260];
      std::size_t offset = 0;
      right += lazy.GetString(section.c_str(), key.c_str(), "", read, sizeof read) && read == value;
      // The offset of the value itself, its line end right after it.
      right += lazy.ValueOffset(section.c_str(), key.c_str(), offset) &&
               c.text.compare(offset, value.size(), value) == 0 &&
               (c.text[offset + value.size()] == '\r' || c.text[offset + value.size()] == '\n');
    }
    EXPECT_EQ(right, 2 * kCount) << c.name;
    EXPECT_LE(lazy.BytesSearched(), 4 * c.text.size()) << c.name << ": " << c.text.size() << " bytes";
  }
}

// Texts made of the pieces that the rules turn on, in every mix: the two tables must agree
// on all of them.
TEST(IniLazyTable, AnswersAsTheWholeTableOnMixedPieces) {
  const char* const pieces[] = {"[",       "]",     "=",       "\r\n", "\n",   "\r",      ";",   " ",
                                "\t",      "a",     "A",       "b",    "S",    "s",       "key", "[S]",
                                "[s]\r\n", "[T]\n", "x=1\r\n", "\x81", "\x5D", "\x82\x60"};
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::size_t> piece(0, sizeof pieces / sizeof pieces[0] - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    const IniCodePage& page = round % 2 ? ShiftJis() : IniCodePage::SingleByte();
    ExpectSameAnswers(page, text, "round " + std::to_string(round));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A file of many sections whose names share a start longer than the order keys hold and
// differ only in a few letters: each name is written in many spellings (ASCII case, and in
// the double-byte pages full-width capital or small letters), next to look-alikes that are
// other names (trail bytes equal to letters, bytes above ASCII), and repeated far apart.
// Every table must find each section under any spelling, keep the first header's spelling
// and the last block's keys, and list the names in the order of the literal reading.
struct LookAlikeLetter {
  std::vector<std::string> spellings;  // one letter, as every header may write it
};

std::vector<LookAlikeLetter> LookAlikeAlphabet(unsigned number) {
  std::vector<LookAlikeLetter> letters = {{{"a", "A"}}, {{"z", "Z"}}, {{"_"}}, {{"5"}}};
  switch (number) {
    case 0:
      letters.push_back({{"\xC4"}});  // only ASCII letters fold: these two stay apart
      letters.push_back({{"\xE4"}});
      break;
    case 932:
      letters.push_back({{"\x82\x60", "\x82\x81"}});  // full-width A
      letters.push_back({{"\x82\x79", "\x82\x9A"}});  // full-width Z
      letters.push_back({{"\x81\x41"}});              // trail bytes "A" and "a": two letters
      letters.push_back({{"\x81\x61"}});
      letters.push_back({{"\x83\x5D"}});  // a trail byte "]"
      break;
    case 950:
      letters.push_back({{"\xA2\xCF", "\xA2\xE9"}});  // full-width A
      letters.push_back({{"\xA2\xE5", "\xA3\x40"}});  // full-width W, across a row break
      letters.push_back({{"\xA1\x41"}});
      letters.push_back({{"\xA1\x61"}});
      break;
  }
  return letters;
}

template <class Table>
void ExpectLookAlikeSectionsFound(const IniCodePage& page, const std::string& text,
                                  const std::vector<std::string>& present, const std::vector<std::string>& absent,
                                  const std::vector<std::string>& expectedNames,
                                  const std::vector<std::pair<int, int>>& blocks, const char* label) {
  Table table(page);
  table.Parse(text);
  std::vector<const char*> listed;
  table.AppendSectionNames(listed);
  ASSERT_THAT(std::vector<std::string>(listed.begin(), listed.end()), Eq(expectedNames)) << label;

  char output[260];
  for (std::size_t i = 0; i < present.size(); ++i) {
    const std::string& query = present[i];
    const auto [first, last] = blocks[i];
    ASSERT_TRUE(table.GetString(query.c_str(), "block", "dflt", output, sizeof output)) << label << " " << i;
    ASSERT_THAT(std::string(output), Eq(std::to_string(last))) << label << " " << i;
    if (first != last) {
      ASSERT_TRUE(
          table.GetString(query.c_str(), ("key" + std::to_string(first)).c_str(), "dflt", output, sizeof output));
      ASSERT_THAT(std::string(output), Eq("")) << label << " an earlier block's key, " << i;
    }
    const std::string list = "block" + std::string(1, '\0') + "key" + std::to_string(last) + std::string(2, '\0');
    table.GetString(query.c_str(), nullptr, "", output, sizeof output);
    ASSERT_THAT(std::string(output, list.size()), Eq(list)) << label << " " << i;
  }
  for (const std::string& query : absent) {
    ASSERT_FALSE(table.GetString(query.c_str(), "block", "dflt", output, sizeof output)) << label;
    ASSERT_THAT(std::string(output), Eq("dflt")) << label;
  }
}

TEST(IniTables, FindManyLookAlikeSectionsUnderEverySpelling) {
  for (unsigned number : {0u, 932u, 950u}) {
    const IniCodePage& page = number == 0 ? IniCodePage::SingleByte() : *IniCodePage::DoubleByte(number);
    const std::vector<LookAlikeLetter> letters = LookAlikeAlphabet(number);
    std::mt19937 random(number + 7);
    auto spell = [&](const std::vector<std::size_t>& name) {
      std::string text = "SectionsSharingALongStart";
      for (std::size_t letter : name) {
        const std::vector<std::string>& forms = letters[letter].spellings;
        text += forms[random() % forms.size()];
      }
      return text;
    };
    // Every name of one to three letters; a few are never written.
    std::vector<std::vector<std::size_t>> names;
    for (std::size_t a = 0; a < letters.size(); ++a) {
      names.push_back({a});
      for (std::size_t b = 0; b < letters.size(); ++b) {
        names.push_back({a, b});
        for (std::size_t c = 0; c < letters.size(); ++c) names.push_back({a, b, c});
      }
    }
    std::vector<bool> written(names.size(), false);
    std::string text;
    std::map<std::string, std::size_t, IniReferenceReader::Less> sections(
        IniReferenceReader::Less{&IniReferenceCodePage::Get(number)});
    std::vector<std::pair<int, int>> blocksOf(names.size(), {-1, -1});
    for (int block = 0; block < 3000; ++block) {
      const std::size_t name = random() % names.size();
      if (name % 10 == 3) continue;
      const std::string header = spell(names[name]);
      text += "[" + header + "]\r\nkey" + std::to_string(block) + "=x\r\nblock=" + std::to_string(block) + "\r\n";
      sections.emplace(header, name);  // keeps the first spelling
      written[name] = true;
      if (blocksOf[name].first < 0) blocksOf[name].first = block;
      blocksOf[name].second = block;
    }
    std::vector<std::string> expectedNames;
    std::vector<std::string> present;
    std::vector<std::pair<int, int>> blocks;
    for (const auto& [spelling, name] : sections) {
      expectedNames.push_back(spelling);
      present.push_back(spell(names[name]));
      blocks.push_back(blocksOf[name]);
    }
    std::vector<std::string> absent;
    for (std::size_t name = 0; name < names.size(); ++name)
      if (!written[name]) absent.push_back(spell(names[name]));
    ASSERT_GT(absent.size(), 10u);
    ASSERT_GT(sections.size(), 200u);
    const std::string label = "code page " + std::to_string(number);
    ExpectLookAlikeSectionsFound<IniTable>(page, text, present, absent, expectedNames, blocks,
                                           (label + ", whole table").c_str());
    ExpectLookAlikeSectionsFound<IniLazyTable>(page, text, present, absent, expectedNames, blocks,
                                               (label + ", lazy table").c_str());
  }
}

}  // namespace
