/*
 * Turns a set of findings into output for a person or a program, as text lines or as one JSON
 * document. Both writers go through Ordered, so they list the findings in the same order, and both
 * end with the counts per severity. A finding's line number decides what it is reported against:
 * zero means the package, another value the description file.
 */
#include "Report.h"

#include <algorithm>

#include "JsonText.h"
#include "PlainText.h"

const char* SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    default:
      return "note";
  }
}

std::vector<Diagnostic> Ordered(const Diagnostics& diagnostics) {
  std::vector<Diagnostic> list = diagnostics.List();
  std::stable_sort(list.begin(), list.end(), [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return list;
}

std::string FindingText(const Diagnostic& d) {
  // A key is shown only together with its section; section DLL3 with an empty key gives "[DLL3]:
  // message".
  if (d.section.empty()) return d.message;
  return "[" + d.section + "]" + (d.key.empty() ? "" : " " + d.key) + ": " + d.message;
}

void WriteText(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
               const std::string& packageName) {
  // One line per finding, whatever the names in it hold.
  for (const Diagnostic& d : Ordered(diagnostics)) {
    std::string where = PlainText(d.line ? iniName : packageName) + (d.line ? ":" + std::to_string(d.line) : "");
    std::fprintf(out, "%s: %s: %s [%s]\n", where.c_str(), SeverityWord(d.rule->level),
                 PlainText(FindingText(d)).c_str(), d.rule->code);
  }
  std::fprintf(out, "%d error(s), %d warning(s), %d note(s)\n", diagnostics.Count(Severity::kError),
               diagnostics.Count(Severity::kWarning), diagnostics.Count(Severity::kNote));
}

void WriteJson(std::FILE* out, const Diagnostics& diagnostics, const std::string& iniName,
               const std::string& packageName) {
  std::fprintf(out, "{\"diagnostics\": [");
  // JSON allows no comma after the last element, so a finding writes one before itself unless it
  // is the first.
  bool first = true;
  for (const Diagnostic& d : Ordered(diagnostics)) {
    std::fprintf(out,
                 "%s\n  {\"file\": %s, \"line\": %d, \"severity\": \"%s\", \"code\": \"%s\", \"section\": %s, "
                 "\"key\": %s, \"message\": %s}",
                 first ? "" : ",", JsonText(d.line ? iniName : packageName).c_str(), d.line,
                 SeverityWord(d.rule->level), d.rule->code, JsonText(d.section).c_str(), JsonText(d.key).c_str(),
                 JsonText(d.message).c_str());
    first = false;
  }
  std::fprintf(out, "\n], \"errors\": %d, \"warnings\": %d, \"notes\": %d}\n", diagnostics.Count(Severity::kError),
               diagnostics.Count(Severity::kWarning), diagnostics.Count(Severity::kNote));
}
