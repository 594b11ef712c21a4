#pragma once
#include <string>

// WideCharToMultiByte into a buffer of the size the conversion asks for: a character may
// take more than 2 bytes (3 for most of the BMP in UTF-8, code page 65001). codePage 0 is
// the system's ANSI code page (CP_ACP). A failed conversion gives an empty text.
std::string AnsiFromUtf16(const std::u16string& units, unsigned codePage);
// MultiByteToWideChar of ANSI text of codePage (0: the system's), sized by what the
// conversion asks for. A failed conversion gives no units.
std::u16string Utf16FromAnsi(const std::string& text, unsigned codePage);
