/*
 * Cuts a requested name down to its last path component and accepts it only if it can name an
 * ordinary file. On refusal the output name is left untouched.
 */
#include "installer/CopyFileName.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "installer/PathComponents.h"

namespace {

// True for an empty text as well, which refuses a request that ends in a separator.
bool IsOnlyDotsAndBlanks(const char* text) {
  for (; *text; ++text)
    if (*text != '.' && *text != ' ') return false;
  return true;
}

// Only text is raised to upper case, so word must be given in capitals.
bool EqualsIgnoringCase(const char* text, std::size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// The system opens these names as devices in any folder, with or without an extension.
bool IsDeviceName(const char* name) {
  // "nul .txt" is cut at the dot to "nul ", then loses its blank and matches NUL.
  std::size_t length = std::strcspn(name, ".");
  while (length > 0 && name[length - 1] == ' ') --length;
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (EqualsIgnoringCase(name, length, device)) return true;
  if (length == 4 && name[3] >= '1' && name[3] <= '9')
    return EqualsIgnoringCase(name, 3, "COM") || EqualsIgnoringCase(name, 3, "LPT");
  return false;
}

}  // namespace

bool CopyFileNameOf(const IniCodePage& codePage, const char* requested, ValueText& name) {
  const char* last = LastPathComponent(codePage, requested);
  if (IsOnlyDotsAndBlanks(last) || IsDeviceName(last) || HasBrokenCharacter(codePage, last)) return false;
  name.Assign(last);
  return true;
}
