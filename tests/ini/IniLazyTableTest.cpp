#include <gmock/gmock.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ini/IniCodePage.h"
#include "ini/IniLazyTable.h"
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
      {"over-long name opens nothing", "[S]\r\nA=1\r\n[" + std::string(260, 'n') + "]\r\nB=2\r\n[" +
                                            std::string(259, 'm') + "]\r\nC=3\r\n"},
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

// Texts made of the pieces that the rules turn on, in every mix: the two tables must agree
// on all of them.
TEST(IniLazyTable, AnswersAsTheWholeTableOnMixedPieces) {
  const char* const pieces[] = {"[", "]", "=", "\r\n", "\n", "\r", ";", " ", "\t", "a", "A", "b", "S",
                                "s", "key", "[S]", "[s]\r\n", "[T]\n", "x=1\r\n", "\x81", "\x5D", "\x82\x60"};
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

}  // namespace
