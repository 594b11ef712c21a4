/* zelk_text.dll: functions that take and give texts and cells by address.
 *
 *   TextLength(const char* text)        -> strlen(text)
 *   ExtendText(char* text, int32_t* cell)
 *                                       -> appends "+callee" to the text (the buffer holds
 *                                          1024 characters; the result is cut to fit),
 *                                          sets *cell to *cell * 2 + 1; returns 1
 *   FillText(char* text, uint32_t count)
 *                                       -> writes count 'x' from the start of the text, no
 *                                          terminator: 1025 writes one byte past the buffer
 *   StaticText()                        -> address of "text inside zelk_text", a constant of
 *                                          this module's image
 *   UnreadableText()                    -> address of a page that cannot be read
 *   NullText()                          -> 0
 *   RepeatedText(length)                -> address of a text of length letters 'r' (at most
 *                                          8191), kept in this module
 *   RepeatedWideText(length)            -> the same in UTF-16 units
 */
#include <windows.h>
#include <stdint.h>
#include <string.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

enum { kTextBufferSize = 1024 };

static const char kStaticText[] = "text inside zelk_text";

EXPORT TextLength(const char* text) { return (uint32_t)strlen(text); }

EXPORT ExtendText(char* text, int32_t* cell) {
  static const char kSuffix[] = "+callee";
  size_t used = strnlen(text, kTextBufferSize - 1);
  size_t room = kTextBufferSize - 1 - used;
  size_t add = sizeof kSuffix - 1 < room ? sizeof kSuffix - 1 : room;
  memcpy(text + used, kSuffix, add);
  text[used + add] = '\0';
  *cell = *cell * 2 + 1;
  return 1;
}

EXPORT FillText(char* text, uint32_t count) {
  volatile char* to = text;
  for (uint32_t i = 0; i < count; ++i) to[i] = 'x';
  return count;
}

EXPORT StaticText(void) { return (uint32_t)(uintptr_t)kStaticText; }

EXPORT UnreadableText(void) {
  static void* page;
  if (!page) page = VirtualAlloc(NULL, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  return (uint32_t)(uintptr_t)page;
}

EXPORT NullText(void) { return 0; }

enum { kRepeatedTextSize = 8192 };
static char repeatedText[kRepeatedTextSize];
static wchar_t repeatedWideText[kRepeatedTextSize];

EXPORT RepeatedText(uint32_t length) {
  if (length >= kRepeatedTextSize) length = kRepeatedTextSize - 1;
  memset(repeatedText, 'r', length);
  repeatedText[length] = '\0';
  return (uint32_t)(uintptr_t)repeatedText;
}

EXPORT RepeatedWideText(uint32_t length) {
  if (length >= kRepeatedTextSize) length = kRepeatedTextSize - 1;
  for (uint32_t i = 0; i < length; ++i) repeatedWideText[i] = L'r';
  repeatedWideText[length] = L'\0';
  return (uint32_t)(uintptr_t)repeatedWideText;
}
