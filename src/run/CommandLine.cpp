#include "run/CommandLine.h"

namespace {

void AppendQuoted(std::string& line, const std::string& word) {
  line += '"';
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only in front of a quote: there each stands for half of a pair.
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');  // before the closing quote
  line += '"';
}

}  // namespace

std::string CommandLineOf(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    AppendQuoted(line, word);
  }
  return line;
}
