#pragma once

enum class Severity { kError, kWarning, kNote };

// What a finding reports: its code (stable, for tools and tests), its level, and one line on
// what the code stands for, for tools that list the rules beside the findings.
struct Rule {
  const char* code;
  Severity level;
  const char* text;
};

// One object per row of RuleTable.inc, which a check passes with its finding. The table is
// read twice, for the objects and for the list below, so that no rule is in one and not the other.
namespace rules {
#define ZELK_RULE(name, code, level, text) inline constexpr Rule name{code, Severity::level, text};
#include "RuleTable.inc"
#undef ZELK_RULE
}  // namespace rules

// Every rule, in the table's order.
inline constexpr const Rule* kAllRules[] = {
#define ZELK_RULE(name, code, level, text) &rules::name,
#include "RuleTable.inc"
#undef ZELK_RULE
};
