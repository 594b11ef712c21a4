#pragma once
#include <string>

// One line on what a finding's code stands for, for tools that list the rules beside the
// findings; a code this table lacks gets its own name.
std::string RuleDescription(const std::string& code);
