#pragma once
#include <cstddef>
#include <string_view>

class IniCodePage;

// Delimiter searches that skip a match on the trail byte of a double-byte character. Each
// starts at a character boundary and walks the characters from there, so a whole pass over
// a text stays linear. npos when there is no match.
std::size_t FindIniByte(const IniCodePage& codePage, std::string_view text, std::size_t from,
                        char byte);
// The CR of the first CR LF whose CR starts a character.
std::size_t FindIniCrLf(const IniCodePage& codePage, std::string_view text, std::size_t from);
