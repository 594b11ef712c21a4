#pragma once
#include <string>
#include <vector>

// The installer's conditional statements (a FailWhen entry, a sequence row's condition), read
// as the installer reads them, for the checker: whether one parses, and which properties it
// names. A condition is empty, or
//   expression := expression (IMP | EQV | XOR | OR | AND) expression | NOT expression
//               | ( expression ) | value | value OPERATOR value
//   value      := NAME (a property) | %NAME (an environment variable) | $KEY | ?KEY (a
//                 component's states) | &KEY | !KEY (a feature's) | integer | "text"
//   OPERATOR   := = <> < <= > >= >< << >>, each also with ~ before it (letter case ignored)
// The logical words ignore letter case; a NAME is a letter or _ followed by letters, digits,
// _ and periods (and, as Wine's installer reads them, '-' and '#'). The installer of this
// build's tests (Wine's) is the oracle that tests/check/ConditionSyntaxTest.cpp holds it to.
struct ConditionSyntax {
  bool parses = false;
  std::string reason;                   // why it does not parse
  std::vector<std::string> properties;  // the NAMEs in order of their first place
};

ConditionSyntax ReadCondition(const std::string& condition);
