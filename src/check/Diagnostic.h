#pragma once
#include <string>
#include <vector>

#include "Rules.h"

// One finding, compiler-style: where (a line of the description file, or the package as a
// whole when line is 0), the rule it breaks (its code and level), and the message.
struct Diagnostic {
  const Rule* rule;
  int line = 0;
  std::string section;
  std::string key;
  std::string message;
};

class Diagnostics {
 public:
  void Add(const Rule& rule, int line, const std::string& section, const std::string& key, const std::string& message) {
    list_.push_back(Diagnostic{&rule, line, section, key, message});
  }
  const std::vector<Diagnostic>& List() const { return list_; }
  int Count(Severity severity) const {
    int n = 0;
    for (const Diagnostic& d : list_) n += d.rule->level == severity;
    return n;
  }

 private:
  std::vector<Diagnostic> list_;
};

const char* SeverityWord(Severity severity);
