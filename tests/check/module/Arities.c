/* Functions of every shape a call section describes, for the return-instruction scan: the
   compiler's own decoration (name@N) says how many bytes each removes. Built at -O0 and -O2.
   Bodies with loops, branches, calls and switches, so that the scan walks real code. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __declspec(dllexport)

EXPORT int __stdcall NoArguments(void) { return 7; }
EXPORT int __stdcall OneWord(int a) { return a * 3; }
EXPORT int __stdcall TwoWords(int a, int b) { return a > b ? a - b : b - a; }
EXPORT int __stdcall ThreeWords(const char* text, char* out, int size) {
  int n = 0;
  for (const char* p = text; *p && n + 1 < size; ++p) out[n++] = (char)(*p == ' ' ? '_' : *p);
  out[n] = 0;
  return n;
}
EXPORT int __stdcall FourWords(int a, int b, int c, int d) {
  switch (a & 7) {
    case 0:
      return b;
    case 1:
      return c;
    case 2:
      return d;
    case 3:
      return b + c;
    case 4:
      return c + d;
    case 5:
      return b * d;
    default:
      return a;
  }
}
EXPORT int __stdcall FiveWords(int* cells, int count, int add, int mul, int limit) {
  int total = 0;
  for (int i = 0; i < count && i < limit; ++i) {
    cells[i] = cells[i] * mul + add;
    total += cells[i];
  }
  return total;
}
EXPORT int __stdcall SixWords(const char* a, const char* b, char* out, int size, int flags, int* written) {
  int n = snprintf(out, (size_t)size, flags ? "%s-%s" : "%s%s", a, b);
  if (written) *written = n;
  return n > 0 && n < size;
}
EXPORT long long __stdcall WideResult(long long value, int shift) { return value << (shift & 31); }
EXPORT double __stdcall FloatArguments(double x, float y) { return x * y + 0.5; }
EXPORT int __stdcall EarlyReturns(int a, int b, int c) {
  if (a == 0) return -1;
  if (b == 0) return -2;
  if (strlen((const char*)(size_t)c) > 3) return 3;
  return a + b;
}

/* The caller removes the words: a plain ret, whatever the arguments. */
EXPORT int __cdecl CdeclTwo(int a, int b) { return a * b; }
EXPORT int __cdecl CdeclVariadic(const char* format, ...) {
  va_list list;
  va_start(list, format);
  int n = vsnprintf(NULL, 0, format, list);
  va_end(list);
  return n;
}
