#pragma once
#include <cstddef>
#include <string_view>

class IniCodePage;

// Delimiter searches that skip a match on the trail byte of a double-byte character. Each
// starts at a character boundary and walks the characters from there, so a whole pass over
// a text stays linear. npos when there is no match.
std::size_t FindIniByte(const IniCodePage& codePage, std::string_view text, std::size_t from, char byte);
// The CR of the first CR LF whose CR starts a character.
std::size_t FindIniCrLf(const IniCodePage& codePage, std::string_view text, std::size_t from);

// The line ends of an INI text as the reader finds them: at CR LF as long as one is left
// anywhere after the position, only then at LF alone. Whether one is left depends on the
// position alone, so a walk may start at any line; positions must not go backwards.
class IniLineEnds {
 public:
  IniLineEnds(const IniCodePage& codePage, std::string_view text) : codePage_(codePage), text_(text) {}

  // The first line end at or after position: its first byte and its length (2 or 1);
  // false when no line end is left.
  bool Next(std::size_t position, std::size_t& end, std::size_t& terminator);

 private:
  const IniCodePage& codePage_;
  std::string_view text_;
  bool crLfLeft_ = true;
};
