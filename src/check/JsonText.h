#pragma once
#include <string>

// A JSON string literal, quotes included. The checker's texts are ANSI bytes of the
// description file's code page, not UTF-8: each byte of 0x80 and above is written as the
// code point of the same number (its Latin-1 meaning), so the document stays valid JSON
// whatever the bytes are; control characters become \uXXXX (or \n, \r, \t).
std::string JsonText(const std::string& text);
