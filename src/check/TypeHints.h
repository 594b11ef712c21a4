#pragma once
#include <string>

// What to write for a type word the module does not know: every type there is, and for a
// type of C or of the Windows headers (DWORD, LPCWSTR, int*) or a word in the wrong letter
// case, the one that stands for it.
std::string TypeWordHint(const std::string& word);
// The same for the type word of an argument, which may carry a unit: for "POINTER:MB" the
// units there are, for "NUMBER:MiB" the type that takes one.
std::string ArgumentTypeWordHint(const std::string& word);
