#include "invoke/DebuggerCommand.h"

#include <cstdio>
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

bool IsIntegerConversion(char c) {
  return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X';
}

// The length of an integer placeholder at text ('%' first), 0 when text starts none.
std::size_t IntegerPlaceholderLength(const char* text) {
  std::size_t n = 1;
  while (text[n] != '\0' && std::strchr("-+ #0", text[n])) ++n;
  while (text[n] >= '0' && text[n] <= '9') ++n;
  if (text[n] == 'l' || text[n] == 'h') ++n;
  return IsIntegerConversion(text[n]) ? n + 1 : 0;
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
    // The placeholder's own flags and width, applied to the id as an unsigned number.
    char format[16];
    char conversion = at[placeholder - 1];
    std::size_t options = placeholder - 1;  // '%' and flags/width/size letter
    if (at[options - 1] == 'l' || at[options - 1] == 'h') --options;
    if (options > sizeof format - 3) options = 1;  // a width this long is no width we honour
    std::memcpy(format, at, options);
    format[options] = (conversion == 'd' || conversion == 'i') ? 'u' : conversion;
    format[options + 1] = '\0';
    char number[kValueSize];
    std::snprintf(number, sizeof number, format, static_cast<unsigned>(processId));
    line.Append(number);
    at += placeholder;
  }
  return line;
}
