// The checker's reading of installer conditions against the installer itself: each condition
// of the table must parse for the checker exactly when MsiEvaluateCondition can evaluate it
// on a real session (Wine's msi.dll is the oracle), and the properties it names are the bare
// names, each once.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <gmock/gmock.h>

#include <random>
#include <string>

#include "ConditionSyntax.h"
#include "support/TestSession.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const char* const kConditions[] = {
    // Values alone, negated, joined; the logical words in any letter case.
    "",
    "   ",
    "A",
    "NOT A",
    "Not Installed",
    "A AND B",
    "a and b OR c",
    "A XOR B",
    "A EQV B",
    "A IMP B",
    "NOT NOT A",
    "(A)",
    "((A OR B) AND NOT C)",
    "A.B_c",
    "_X",
    "1",
    "-5",
    "\"text\"",
    "\"\"",
    // Comparisons, also without blanks and without regard to letter case.
    "A = 1",
    "A<>\"x\"",
    "A < 2",
    "A <= 2",
    "A > 2",
    "A >= 2",
    "A >< \"b\"",
    "A << \"b\"",
    "A >> \"b\"",
    "A ~= \"X\"",
    "A ~<> \"X\"",
    "A ~>< \"b\"",
    "A ~<< \"b\"",
    "A~>>\"b\"",
    "A=B",
    "-5 < A",
    "VersionNT >= 600",
    "FREEMIB < 500 AND NOT (NAME ~= \"x\" OR FREEMIB > 1)",
    // Environment variables, components and features.
    "%PATH",
    "%PATH >< \"bin\"",
    "$Comp = 3",
    "?Comp = 3",
    "&Feat = 3",
    "!Feat = 2",
    "$Comp.1 = 3",
    // Broken ones, and a mark with a blank before its name, which the installer takes.
    "A <",
    "(A",
    "A)",
    "A = = 1",
    "A <> < 5",
    "\"open",
    "A AND",
    "NOT",
    "()",
    "A B",
    "1A",
    "A = 1 = 2",
    "~A",
    "A ~ = 1",
    "A ! B",
    "@A",
    "A ==1",
    "A => 1",
    "A =< 1",
    "$",
    "%",
    "A AND OR B",
    "A = \"x\" B",
    "A = $",
    "A =",
    "= A",
    "(A) (B)",
    "NOT (A",
    "A ~",
    "A.",
    ".A",
    "A AND (B OR)",
    "& A",
    "% PATH",
    "$ 1",
    "%Or",
    "$and",
    // Wine's reading of minus signs and of '-' and '#' inside names, which the checker follows.
    "- 3",
    "-A",
    "--3",
    "3-",
    "A-B",
    "A#",
    "#A",
    "A = - 3",
    "%P-Q",
};

TEST(ConditionSyntax, ParsesExactlyWhatTheInstallerCanEvaluate) {
  TestSession session("call.msi");
  for (const char* condition : kConditions) {
    const bool evaluated = MsiEvaluateConditionA(session.Handle(), condition) != MSICONDITION_ERROR;
    const ConditionSyntax syntax = ReadCondition(condition);
    EXPECT_EQ(syntax.parses, evaluated) << "'" << condition << "': " << syntax.reason;
    if (!syntax.parses) EXPECT_FALSE(syntax.reason.empty()) << condition;
  }
}

// Conditions made of the grammar's words in any order, glued or apart: most are broken, in
// every way the words can break one.
TEST(ConditionSyntax, AgreesWithTheInstallerOnGeneratedConditions) {
  const char* const words[] = {"A", "b.1", "NOT", "and", "Or", "xor", "(",     ")",  "=", "<>",
                               "<", ">=",  "><",  "<<",  "~=", "~",   "\"x\"", "\"", "5", "-3",
                               "-", "%P",  "$C",  "?C",  "&F", "!F",  "!",     "%",  "#", "Q-"};
  TestSession session("call.msi");
  std::mt19937 random(20270104);
  int disagreements = 0;
  for (int n = 0; n < 4000 && disagreements < 10; ++n) {
    std::string condition;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
      if (i > 0 && random() % 3 != 0) condition += ' ';
      condition += words[random() % (sizeof words / sizeof words[0])];
    }
    const bool evaluated = MsiEvaluateConditionA(session.Handle(), condition.c_str()) != MSICONDITION_ERROR;
    const ConditionSyntax syntax = ReadCondition(condition);
    if (syntax.parses != evaluated) ++disagreements;
    EXPECT_EQ(syntax.parses, evaluated) << "'" << condition << "': " << syntax.reason;
  }
}

TEST(ConditionSyntax, NamesTheBarePropertiesEachOnceInTheirOrder) {
  EXPECT_THAT(ReadCondition("FREEMIB < 500 AND NOT (NAME ~= \"FREEMIB\" OR FREEMIB > 1) AND %PATH AND $C = 3 AND Not "
                            "Installed")
                  .properties,
              ElementsAre("FREEMIB", "NAME", "Installed"));
  EXPECT_THAT(ReadCondition("\"A\" = \"B\" OR 1 < 2 OR &F = 3").properties, IsEmpty());
  EXPECT_THAT(ReadCondition("A <").properties, IsEmpty());  // a broken condition names nothing
}

}  // namespace
