/* zelk_stack.dll: functions that do not clean the stack the way their caller expects.
 *
 *   LeavesTwo(a, b)     cdecl: leaves its two parameters on the stack; returns a + b and
 *                       keeps it for LastSum
 *   TakesThree(a, b, c) stdcall with three parameters: given two words it removes one too
 *                       many; returns a + b + c and keeps it for LastSum
 *   CdeclNoArgs()       cdecl without parameters (nothing to leave); returns 1
 *   LastSum()           stdcall: the sum kept by the last LeavesTwo or TakesThree
 */
#include <stdint.h>

static uint32_t lastSum;

__declspec(dllexport) uint32_t __cdecl LeavesTwo(uint32_t a, uint32_t b) { return lastSum = a + b; }
__declspec(dllexport) uint32_t __stdcall TakesThree(uint32_t a, uint32_t b, uint32_t c) {
  return lastSum = a + b + c;
}
__declspec(dllexport) uint32_t __cdecl CdeclNoArgs(void) { return 1; }
__declspec(dllexport) uint32_t __stdcall LastSum(void) { return lastSum; }
