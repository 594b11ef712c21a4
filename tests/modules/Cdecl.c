/* zelk_cdecl.dll: the plain C functions of a C library, which leave their parameters on the
 * stack for the caller to remove, beside one stdcall twin.
 *
 *   CdeclNoArgs()                -> 0xCDEC
 *   CdeclDigits3(a, b, c)        -> the low four bits of each parameter as one hexadecimal
 *                                   digit, the first parameter the most significant
 *   CdeclDigits6(a, .., f)       -> the same for six parameters
 *   CdeclStatus(code)            -> code, as a C library's status (0 for success)
 *   CdeclBracket(in, out, cell)  -> out = "(" in ")" (cut to the 1024-character buffer),
 *                                   *cell = the length of in; returns 1
 *   CdeclWideLength(text)        -> the number of UTF-16 units before the terminator
 *   StdcallDigits3(a, b, c)      -> as CdeclDigits3, but stdcall: removes its three words
 */
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#define CDECL_EXPORT __declspec(dllexport) uint32_t __cdecl

enum { kChars = 1024 };

static uint32_t Digit(uint32_t sofar, uint32_t word) { return (sofar << 4) | (word & 0xF); }

CDECL_EXPORT CdeclNoArgs(void) { return 0xCDEC; }

CDECL_EXPORT CdeclDigits3(uint32_t a, uint32_t b, uint32_t c) { return Digit(Digit(Digit(0, a), b), c); }

CDECL_EXPORT CdeclDigits6(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
  return Digit(Digit(Digit(Digit(Digit(Digit(0, a), b), c), d), e), f);
}

CDECL_EXPORT CdeclStatus(uint32_t code) { return code; }

CDECL_EXPORT CdeclBracket(const char* in, char* out, int32_t* cell) {
  size_t length = strnlen(in, kChars - 1);
  size_t used = 0;
  out[used++] = '(';
  for (size_t i = 0; i < length && used < kChars - 2; ++i) out[used++] = in[i];
  out[used++] = ')';
  out[used] = '\0';
  *cell = (int32_t)length;
  return 1;
}

CDECL_EXPORT CdeclWideLength(const wchar_t* text) { return (uint32_t)wcsnlen(text, kChars); }

__declspec(dllexport) uint32_t __stdcall StdcallDigits3(uint32_t a, uint32_t b, uint32_t c) {
  return Digit(Digit(Digit(0, a), b), c);
}
