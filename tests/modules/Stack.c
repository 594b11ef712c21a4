/* zelk_stack.dll: functions that do not clean the stack the way their caller expects.
 *
 *   LeavesTwo(a, b)     cdecl: leaves its two parameters on the stack; returns a + b and
 *                       keeps it for LastSum
 *   TakesThree(a, b, c) stdcall with three parameters: given two words it removes one too
 *                       many; returns a + b + c and keeps it for LastSum
 *   CdeclNoArgs()       cdecl without parameters (nothing to leave); returns 1
 *   LastSum()           stdcall: the sum kept by the last LeavesTwo or TakesThree
 *   WritesEight(a .. h) stdcall with eight parameters: writes 0x05050505 into each of them
 *                       (given none, into the eight words above the return address);
 *                       returns 8
 *   WritesAbove(n)      stdcall with one parameter: writes 0x05050505 into the n words
 *                       above its parameter, as a callee given n words fewer than it takes
 *                       does with its parameters; returns n
 *   WritesAboveCdecl(n) the same, cdecl: leaves its parameter on the stack
 */
#include <stdint.h>

static uint32_t lastSum;

__declspec(dllexport) uint32_t __cdecl LeavesTwo(uint32_t a, uint32_t b) { return lastSum = a + b; }
__declspec(dllexport) uint32_t __stdcall TakesThree(uint32_t a, uint32_t b, uint32_t c) { return lastSum = a + b + c; }
__declspec(dllexport) uint32_t __cdecl CdeclNoArgs(void) { return 1; }
__declspec(dllexport) uint32_t __stdcall LastSum(void) { return lastSum; }

#define WRITTEN_OVER 0x05050505u

/* Volatile, so that the writes to parameters that are never read again stay. */
__declspec(dllexport) uint32_t
    __stdcall WritesEight(volatile uint32_t a, volatile uint32_t b, volatile uint32_t c, volatile uint32_t d,
                          volatile uint32_t e, volatile uint32_t f, volatile uint32_t g, volatile uint32_t h) {
  volatile uint32_t* parameters[] = {&a, &b, &c, &d, &e, &f, &g, &h};
  for (int i = 0; i < 8; ++i) *parameters[i] = WRITTEN_OVER;
  return 8;
}

__declspec(dllexport) uint32_t __stdcall WritesAbove(uint32_t n) {
  volatile uint32_t* above = (volatile uint32_t*)&n + 1;
  for (uint32_t i = 0; i < n; ++i) above[i] = WRITTEN_OVER;
  return n;
}

__declspec(dllexport) uint32_t __cdecl WritesAboveCdecl(uint32_t n) {
  volatile uint32_t* above = (volatile uint32_t*)&n + 1;
  for (uint32_t i = 0; i < n; ++i) above[i] = WRITTEN_OVER;
  return n;
}
