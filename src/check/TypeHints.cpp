#include "TypeHints.h"

#include <cstring>

#include "call/CallWords.h"

namespace {

struct CTypeHint {
  const char* word;  // compared without regard to letter case
  const char* type;
};

// The commonest parameter types of C functions and of the system's API.
const CTypeHint kCTypes[] = {
    {"DWORD", "NUMBER"},      {"UINT", "NUMBER"},      {"INT", "NUMBER"},      {"LONG", "NUMBER"},
    {"ULONG", "NUMBER"},      {"BOOL", "NUMBER"},      {"WORD", "NUMBER"},     {"HANDLE", "NUMBER"},
    {"HKEY", "NUMBER"},       {"HWND", "NUMBER"},      {"HMODULE", "NUMBER"},  {"HRESULT", "NUMBER"},
    {"SIZE_T", "NUMBER"},     {"INT_PTR", "NUMBER"},   {"UINT_PTR", "NUMBER"}, {"LPARAM", "NUMBER"},
    {"WPARAM", "NUMBER"},     {"MSIHANDLE", "NUMBER"}, {"LPSTR", "STRING"},    {"LPCSTR", "STRING"},
    {"PSTR", "STRING"},       {"PCSTR", "STRING"},     {"CHAR*", "STRING"},    {"LPTSTR", "STRING"},
    {"LPCTSTR", "STRING"},    {"LPWSTR", "WSTRING"},   {"LPCWSTR", "WSTRING"}, {"PWSTR", "WSTRING"},
    {"PCWSTR", "WSTRING"},    {"WCHAR*", "WSTRING"},   {"LPDWORD", "POINTER"}, {"PDWORD", "POINTER"},
    {"LPLONG", "POINTER"},    {"PLONG", "POINTER"},    {"LPINT", "POINTER"},   {"PINT", "POINTER"},
    {"PHKEY", "POINTER"},     {"PHANDLE", "POINTER"},  {"INT*", "POINTER"},    {"DWORD*", "POINTER"},
    {"NULL", "null_pointer"},
};

bool SameLetters(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

std::string ArgumentTypeWordHint(const std::string& word) {
  std::string base, unitWord;
  if (SplitUnitSuffix(word, base, unitWord)) {
    const ArgumentType* type = FindArgumentType(base.c_str());
    if (type && type->takesByteUnit)
      return std::string("the units are ") + kByteUnitNames + " (letter case counts): " + base + ":MiB";
    if (type) return base + " takes no unit; POINTER does (POINTER:MiB)";
  }
  return TypeWordHint(word);
}

std::string TypeWordHint(const std::string& word) {
  std::string hint = "the types are ";
  for (const char* type : {"NUMBER", "STRING", "WSTRING", "POINTER", "null_pointer"})
    hint += std::string(type) + (std::strcmp(type, "null_pointer") == 0 ? "" : ", ");
  hint += " (letter case counts)";
  for (std::size_t i = 0; i < kTypeWordCount; ++i)
    if (SameLetters(word.c_str(), kTypeWords[i].name)) return hint + "; write " + kTypeWords[i].name;
  for (const CTypeHint& c : kCTypes)
    if (SameLetters(word.c_str(), c.word)) return hint + "; for " + word + " write " + c.type;
  return hint;
}
