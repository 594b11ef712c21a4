/* zelk_harmless.dll: functions that are harmless whatever they are given, for runs of whole
 * actions on generated descriptions. None of them writes through its arguments, and only
 * ReadStruct reads through one, as many bytes as it is told: the address of a structure is
 * to the others a word like any other.
 *
 *   Take0() .. Take8(w1, ..., w8)          stdcall: ignore their words; return 1
 *   TakeCdecl0() .. TakeCdecl8(w1, ..., w8) cdecl: the same
 *   Refuse()                               stdcall: returns 0 (the action fails)
 *   ReadStruct(p, n)                       stdcall: reads the n bytes at p; returns 1
 */
#include <stdint.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall
#define EXPORT_CDECL __declspec(dllexport) uint32_t __cdecl
typedef uintptr_t W;

EXPORT Take0(void) { return 1; }
EXPORT Take1(W a) {
  (void)a;
  return 1;
}
EXPORT Take2(W a, W b) {
  (void)a;
  (void)b;
  return 1;
}
EXPORT Take3(W a, W b, W c) {
  (void)a;
  (void)b;
  (void)c;
  return 1;
}
EXPORT Take4(W a, W b, W c, W d) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  return 1;
}
EXPORT Take5(W a, W b, W c, W d, W e) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  return 1;
}
EXPORT Take6(W a, W b, W c, W d, W e, W f) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  (void)f;
  return 1;
}
EXPORT Take7(W a, W b, W c, W d, W e, W f, W g) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  (void)f;
  (void)g;
  return 1;
}
EXPORT Take8(W a, W b, W c, W d, W e, W f, W g, W h) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  (void)f;
  (void)g;
  (void)h;
  return 1;
}
EXPORT_CDECL TakeCdecl0(void) { return 1; }
EXPORT_CDECL TakeCdecl1(W a) {
  (void)a;
  return 1;
}
EXPORT_CDECL TakeCdecl2(W a, W b) {
  (void)a;
  (void)b;
  return 1;
}
EXPORT_CDECL TakeCdecl3(W a, W b, W c) {
  (void)a;
  (void)b;
  (void)c;
  return 1;
}
EXPORT_CDECL TakeCdecl4(W a, W b, W c, W d) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  return 1;
}
EXPORT_CDECL TakeCdecl5(W a, W b, W c, W d, W e) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  return 1;
}
EXPORT_CDECL TakeCdecl6(W a, W b, W c, W d, W e, W f) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  (void)f;
  return 1;
}
EXPORT_CDECL TakeCdecl7(W a, W b, W c, W d, W e, W f, W g) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  (void)f;
  (void)g;
  return 1;
}
EXPORT_CDECL TakeCdecl8(W a, W b, W c, W d, W e, W f, W g, W h) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  (void)f;
  (void)g;
  (void)h;
  return 1;
}
EXPORT Refuse(void) { return 0; }

/* Every byte is read (the sum goes nowhere the compiler could drop); a byte past the
 * structure is on its guard page. */
EXPORT ReadStruct(const volatile uint8_t* p, W n) {
  uint32_t sum = 0;
  for (W i = 0; i < n; ++i) sum += p[i];
  (void)sum;
  return 1;
}
