#pragma once
#include <string>

// WideCharToMultiByte into a buffer of 2 bytes per unit plus 2, which holds every character
// of a double-byte code page. codePage 0 is the system's ANSI code page (CP_ACP).
std::string AnsiFromUtf16(const std::u16string& units, unsigned codePage);
