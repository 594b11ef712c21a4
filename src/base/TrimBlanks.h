#pragma once
#include <string_view>

// What the INI reader takes off both ends of a line and of a key: space, tab and line feed.
constexpr std::string_view kIniBlanks = " \t\n";
// What the fields of an entry (a layout's Pack, a field's type and value, a STRUCT
// argument's layout name, a function name) may stand between: space and tab.
constexpr std::string_view kFieldBlanks = " \t";

// text without the characters of blanks at either end. An all-blank text gives an empty view
// at its end, so that the result always lies within text.
inline std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  while (!text.empty() && blanks.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  while (!text.empty() && blanks.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  return text;
}
