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
  // Finds out where the last CR LF stands on its way: a walk from the start of the text
  // searches the text once.
  IniLineEnds(const IniCodePage& codePage, std::string_view text) : codePage_(codePage), text_(text) {}
  // Told where the last CR LF ends (CrLfEnd of an earlier walk over the whole text): a walk
  // over a few lines of a big text then searches those lines only, never the rest of the
  // text for a CR LF that is not there.
  IniLineEnds(const IniCodePage& codePage, std::string_view text, std::size_t crLfEnd)
      : codePage_(codePage), text_(text), crLfEnd_(crLfEnd) {}

  // The first line end at or after position: its first byte and its length (2 or 1);
  // false when no line end is left.
  bool Next(std::size_t position, std::size_t& end, std::size_t& terminator);

  // After a walk from the start to the end of the text: the end of its last CR LF (0: none).
  std::size_t CrLfEnd() const { return crLfEnd_ == kUnknown ? lastCrLfEnd_ : crLfEnd_; }
  // The bytes this walk's searches went through, for the tests of its cost.
  std::size_t BytesSearched() const { return searched_; }

 private:
  static constexpr std::size_t kUnknown = std::string_view::npos;

  std::size_t Searched(std::size_t position, std::size_t end, std::size_t terminator);

  const IniCodePage& codePage_;
  std::string_view text_;
  std::size_t crLfEnd_ = kUnknown;  // known once a search finds no CR LF left, or given
  std::size_t lastCrLfEnd_ = 0;     // of the CR LF found last
  std::size_t searched_ = 0;
};

// The end of the last CR LF of a single-byte text (0: none), found from the end of the text.
std::size_t SingleByteCrLfEnd(std::string_view text);
