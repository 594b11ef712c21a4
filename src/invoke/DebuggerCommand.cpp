#include "invoke/DebuggerCommand.h"

#include <cstring>

void CutDebuggerCommand(ValueText& command) {
  char* text = command.data();
  if (text[0] == '\0') return;
  char* first = std::strchr(text + 1, '-');
  if (!first) return;
  char* second = std::strchr(first + 1, '-');
  if (!second) return;
  second[-1] = '\0';
}

namespace {

bool IsIntegerConversion(char c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X'; }

// The length of an integer placeholder at text ('%' first), 0 when text starts none.
std::size_t IntegerPlaceholderLength(const char* text) {
  std::size_t n = 1;
  while (text[n] != '\0' && std::strchr("-+ #0", text[n])) ++n;
  while (text[n] >= '0' && text[n] <= '9') ++n;
  if (text[n] == 'l' || text[n] == 'h') ++n;
  return IsIntegerConversion(text[n]) ? n + 1 : 0;
}

// The id as the conversion writes it: decimal, or hexadecimal in the letter's case. Flags
// and width are not honoured: the command comes from the registry, and a width of millions
// would only pad the line past its end.
void AppendProcessId(ValueText& line, std::uint32_t processId, char conversion) {
  const bool hex = conversion == 'x' || conversion == 'X';
  const char* digits = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const std::uint32_t base = hex ? 16 : 10;
  char text[16];  // 32 bits: at most 10 digits and the zero
  std::size_t at = sizeof text - 1;
  text[at] = '\0';
  do {
    text[--at] = digits[processId % base];
    processId /= base;
  } while (processId != 0);
  line.Append(text + at);
}

}  // namespace

ValueText ExpandDebuggerCommand(const char* command, std::uint32_t processId) {
  ValueText line;
  for (const char* at = command; *at != '\0';) {
    if (at[0] == '%' && at[1] == '%') {
      line.Append("%");
      at += 2;
      continue;
    }
    std::size_t placeholder = at[0] == '%' ? IntegerPlaceholderLength(at) : 0;
    if (placeholder == 0) {
      const char one[] = {*at, '\0'};
      line.Append(one);
      ++at;
      continue;
    }
    AppendProcessId(line, processId, at[placeholder - 1]);
    at += placeholder;
  }
  return line;
}
