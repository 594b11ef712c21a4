#pragma once
#include <string>
#include <vector>

enum class Severity { kError, kWarning, kNote };

// One finding, compiler-style: where (a line of the description file, or the package as a
// whole when line is 0), how bad, a stable code for tools and tests, and the message.
struct Diagnostic {
  Severity severity;
  std::string code;
  int line = 0;
  std::string section;
  std::string key;
  std::string message;
};

class Diagnostics {
 public:
  void Add(Severity severity, const char* code, int line, const std::string& section, const std::string& key,
           const std::string& message) {
    list_.push_back(Diagnostic{severity, code, line, section, key, message});
  }
  const std::vector<Diagnostic>& List() const { return list_; }
  int Count(Severity severity) const {
    int n = 0;
    for (const Diagnostic& d : list_) n += d.severity == severity;
    return n;
  }

 private:
  std::vector<Diagnostic> list_;
};

const char* SeverityWord(Severity severity);
