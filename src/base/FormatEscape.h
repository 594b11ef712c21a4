#pragma once
#include <string>

// The installer formats field 0 of a message record, and the values it puts in: brackets and
// braces are escaped ("[\[]") so that a text prints as it stands ("[WORD]" is no property).
void AppendEscapedForFormatting(std::string& escaped, const char* text);
