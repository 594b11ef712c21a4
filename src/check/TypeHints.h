#pragma once
#include <string>

// What to write for a type word the module does not know: every type there is, and for a
// type of C or of the Windows headers (DWORD, LPCWSTR, int*) or a word in the wrong letter
// case, the one that stands for it.
std::string TypeWordHint(const std::string& word);
