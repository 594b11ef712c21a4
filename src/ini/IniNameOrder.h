#pragma once
#include <string_view>

class IniCodePage;

// The order of section and key names: ASCII capitals fold to small letters, bytes compare
// unsigned, a shorter name sorts before a longer one with the same start. In a double-byte
// code page a lead byte and the byte after it compare as one 16-bit value (so after every
// single byte), and that trail byte is never folded as if it were a letter.
// Answers < 0, 0 (the same name) or > 0.
int CompareIniNames(const IniCodePage& codePage, std::string_view a, std::string_view b);
