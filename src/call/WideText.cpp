/*
 * Converts between ANSI, UTF-16 and UTF-8 with the Windows conversion calls, asking for the needed
 * size first and filling a buffer of that size second.
 */
#include "call/WideText.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>

void WideFromAnsi(const char* text, std::size_t length, wchar_t* to, std::size_t capacity) {
  if (capacity == 0) return;
  to[0] = L'\0';
  if (!text || length == 0) return;
  // The platform call takes its length as an int.
  if (length > INT_MAX) length = INT_MAX;
  // A text of more units than fit makes the conversion fail as a whole: convert into a
  // buffer of its own size first, then keep what fits.
  int needed = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (needed <= 0) return;
  std::wstring units(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &units[0], needed);
  // One unit is kept for the terminator: with capacity 1024, a text of 1500 units keeps 1023.
  std::size_t count = units.size() < capacity - 1 ? units.size() : capacity - 1;
  units.copy(to, count);
  to[count] = L'\0';
}

std::wstring WideName(const char* name) {
  if (!name) return std::wstring();
  std::size_t length = std::strlen(name);
  // Room for one unit per byte and the terminator; the resize below then drops what the conversion
  // did not fill.
  std::wstring units(length + 1, L'\0');
  WideFromAnsi(name, length, &units[0], units.size());
  units.resize(std::wcslen(units.c_str()));
  return units;
}

std::string Utf8FromWide(const wchar_t* text) {
  if (!text || !*text) return std::string();
  int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // Length -1 makes the count include the zero, so 1 means no text.
  if (needed <= 1) return std::string();
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], needed, nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(needed) - 1);
  return bytes;
}
