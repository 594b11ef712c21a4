// The checker's rules against the reference's table of codes, both ways: authors look a code up
// there, so every rule has its row at its own level, and every code a row names is a rule.
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "check/Diagnostic.h"
#include "check/Rules.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

const char kTableHeader[] = "| Severity | Code | What |";

std::string ReadmeText() {
  std::ifstream file(ZELK_RULES_DOC, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What is wrong between the rules and the table in readme: one line per fault.
std::vector<std::string> TableProblems(const std::string& readme) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> rows;  // code -> severity word of its row
  std::istringstream lines(readme);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == kTableHeader) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.empty() || line[0] != '|') break;
    if (line.compare(0, 4, "|---") == 0) continue;
    // "| error | `module-not-pe`, `module-machine` | what ..." : the codes of the second cell.
    const std::size_t second = line.find('|', 1);
    const std::size_t third = second == std::string::npos ? second : line.find('|', second + 1);
    if (third == std::string::npos) {
      problems.push_back("a row of fewer than three cells: " + line);
      continue;
    }
    const std::string cell = line.substr(1, second - 1);
    const std::size_t first = cell.find_first_not_of(' ');
    const std::string severity = first == std::string::npos ? "" : cell.substr(first, cell.find(' ', first) - first);
    const std::string codes = line.substr(second + 1, third - second - 1);
    std::size_t named = 0;
    for (std::size_t open = codes.find('`'); open != std::string::npos; open = codes.find('`', open + 1)) {
      const std::size_t close = codes.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string code = codes.substr(open + 1, close - open - 1);
      if (!rows.emplace(code, severity).second) problems.push_back("the table names " + code + " twice");
      ++named;
      open = close;
    }
    if (named == 0) problems.push_back("a row that names no code: " + line);
  }
  if (rows.empty()) problems.push_back("no table headed " + std::string(kTableHeader));

  std::map<std::string, const Rule*> byCode;
  for (const Rule* rule : kAllRules) {
    if (!byCode.emplace(rule->code, rule).second) problems.push_back(std::string("two rules of code ") + rule->code);
    const auto row = rows.find(rule->code);
    if (row == rows.end())
      problems.push_back(std::string("rule ") + rule->code + " has no row in the table");
    else if (row->second != SeverityWord(rule->level))
      problems.push_back(std::string("rule ") + rule->code + " is " + SeverityWord(rule->level) + ", its row says " +
                         row->second);
  }
  for (const auto& row : rows)
    if (!byCode.count(row.first)) problems.push_back("the table's " + row.first + " is no rule of the checker");
  return problems;
}

// The reference with the line that holds text replaced (the line is dropped when replacement is
// empty).
std::string Edited(const std::string& readme, const std::string& text, const std::string& replacement) {
  const std::size_t at = readme.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos) return readme;
  const std::size_t start = readme.rfind('\n', at) + 1;
  const std::size_t end = readme.find('\n', at);
  return readme.substr(0, start) + replacement + (replacement.empty() ? "" : "\n") + readme.substr(end + 1);
}

TEST(RuleTable, EveryRuleHasItsReadmeRowAtItsLevelAndEveryRowNamesARule) {
  const std::string readme = ReadmeText();
  ASSERT_THAT(readme, HasSubstr(kTableHeader)) << ZELK_RULES_DOC;
  EXPECT_THAT(TableProblems(readme), IsEmpty());
}

TEST(RuleTable, EachWayOfFallingApartIsSeen) {
  const std::string readme = ReadmeText();
  // A rule whose row is gone, or whose row shares it with another code.
  EXPECT_THAT(TableProblems(Edited(readme, "| `no-func` |", "")), Contains("rule no-func has no row in the table"));
  EXPECT_THAT(TableProblems(Edited(readme, "| `module-not-pe`, `module-machine` |",
                                   "| error | `module-not-pe` | the module is no PE image |")),
              Contains("rule module-machine has no row in the table"));
  // A row of a code that no rule has.
  EXPECT_THAT(TableProblems(Edited(readme, "| `no-func` |", "| error | `no-func`, `no-fucn` | Func missing |")),
              Contains("the table's no-fucn is no rule of the checker"));
  // A row at another level than its rule's.
  EXPECT_THAT(TableProblems(Edited(readme, "| `silent-value` |", "| error | `silent-value` | Silent |")),
              Contains("rule silent-value is warning, its row says error"));
  // A code in two rows.
  EXPECT_THAT(TableProblems(Edited(readme, "| `arg-gap` |", "| warning | `arg-gap`, `unknown-key` | gaps |")),
              Contains("the table names unknown-key twice"));
  // No table at all: every rule is missing, and the test says why.
  EXPECT_THAT(TableProblems("# Nothing here\n"), Contains("no table headed " + std::string(kTableHeader)));
}

}  // namespace
