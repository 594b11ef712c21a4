/*
 * Splits and tests ANSI paths by walking them from the start, because only a forward walk can tell
 * a trail byte from a separator. The functions share the byte tests below, keep no state and
 * allocate nothing.
 */
#include "installer/PathComponents.h"

#include <cstring>

#include "ini/IniCodePage.h"

namespace {

constexpr unsigned char kLowestTrailByte = 0x40;

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

bool IsLead(const IniCodePage& page, char c) { return page.IsLeadByte(static_cast<unsigned char>(c)); }

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const char* LastPathComponent(const IniCodePage& page, const char* path) {
  const char* last = path ? path : "";
  for (const char* p = last; *p;) {
    if (IsLead(page, *p)) {
      // A lead byte that ends the text counts as one byte, so the walk cannot step over the zero.
      p += p[1] ? 2 : 1;
      continue;
    }
    if (IsSeparator(*p)) last = p + 1;
    ++p;
  }
  return last;
}

bool HasBrokenCharacter(const IniCodePage& page, const char* text) {
  for (const char* p = text ? text : ""; *p;) {
    if (!IsLead(page, *p)) {
      ++p;
      continue;
    }
    // The zero is below 0x40 too, so the step of two that follows cannot pass the end.
    if (static_cast<unsigned char>(p[1]) < kLowestTrailByte) return true;
    p += 2;
  }
  return false;
}

bool LiesDirectlyInFolder(const IniCodePage& page, const char* path, const char* folder) {
  if (!path || !folder) return false;
  // The folder's characters, without one trailing backslash.
  std::size_t length = std::strlen(folder);
  // With "C:\Temp\" the last character starts at 7, so length drops from 8 to 7.
  std::size_t lastStart = length;
  for (std::size_t i = 0; i < length; i += IsLead(page, folder[i]) ? 2 : 1) lastStart = i;
  if (lastStart < length && folder[lastStart] == '\\') length = lastStart;

  std::size_t i = 0;
  while (i < length) {
    if (IsLead(page, folder[i])) {
      // The first byte is compared before the second is read, which keeps a shorter path from
      // being read past its zero.
      if (i + 1 >= length || path[i] != folder[i] || path[i + 1] != folder[i + 1]) return false;
      i += 2;
      continue;
    }
    if (!path[i] || FoldAscii(path[i]) != FoldAscii(folder[i])) return false;
    ++i;
  }
  if (path[i] != '\\') return false;
  const char* name = path + i + 1;
  if (!*name) return false;
  for (const char* p = name; *p;) {
    if (IsLead(page, *p)) {
      p += p[1] ? 2 : 1;
      continue;
    }
    if (*p == '\\' || *p == '/') return false;
    ++p;
  }
  return true;
}
