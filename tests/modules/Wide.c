/* zelk_wide.dll: functions that take and give texts of UTF-16 units by address.
 *
 *   WideLength(const wchar_t* text)     -> the number of units before the terminator
 *   WideFirstUnit(const wchar_t* text)  -> text[0]
 *   WideDecorate(const wchar_t* in, wchar_t* out)
 *                                       -> out = "<" in ">" (cut to the 1024-unit buffer);
 *                                          returns the number of units of in
 *   WideAppend(wchar_t* text)           -> appends U+00B7 U+03A9 ("·Ω") to the text; returns 1
 *   WideFillAll(wchar_t* buffer)        -> writes "W" into all 1024 units, no terminator;
 *                                          returns 1
 *   WideFill(wchar_t* text, uint32_t count)
 *                                       -> writes count units "W" from the start, no
 *                                          terminator: 1025 writes one unit past the buffer
 *   WideStatic()                        -> address of the text "Ωμέγα inside zelk_wide",
 *                                          a constant of this module's image
 *   WideUnreadable()                    -> address of a page that cannot be read
 */
#include <windows.h>
#include <stdint.h>
#include <wchar.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

enum { kUnits = 1024 };

static const wchar_t kStatic[] = L"\x03A9\x03BC\x03AD\x03B3\x03B1 inside zelk_wide";

EXPORT WideLength(const wchar_t* text) { return (uint32_t)wcslen(text); }

EXPORT WideFirstUnit(const wchar_t* text) { return text[0]; }

EXPORT WideDecorate(const wchar_t* in, wchar_t* out) {
  size_t length = wcsnlen(in, kUnits - 1);
  size_t used = 0;
  out[used++] = L'<';
  for (size_t i = 0; i < length && used < kUnits - 2; ++i) out[used++] = in[i];
  out[used++] = L'>';
  out[used] = L'\0';
  return (uint32_t)length;
}

EXPORT WideAppend(wchar_t* text) {
  static const wchar_t kSuffix[] = L"\x00B7\x03A9";
  size_t used = wcsnlen(text, kUnits - 1);
  for (size_t i = 0; kSuffix[i] && used < kUnits - 1; ++i) text[used++] = kSuffix[i];
  text[used] = L'\0';
  return 1;
}

EXPORT WideFillAll(wchar_t* buffer) {
  for (size_t i = 0; i < kUnits; ++i) buffer[i] = L'W';
  return 1;
}

EXPORT WideFill(wchar_t* text, uint32_t count) {
  volatile wchar_t* to = text;
  for (uint32_t i = 0; i < count; ++i) to[i] = L'W';
  return count;
}

EXPORT WideStatic(void) { return (uint32_t)(uintptr_t)kStatic; }

EXPORT WideUnreadable(void) {
  static void* page;
  if (!page) page = VirtualAlloc(NULL, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  return (uint32_t)(uintptr_t)page;
}
