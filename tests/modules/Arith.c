/* zelk_arith.dll: stdcall functions of 0 to 6 word parameters whose results show which
 * words arrived in which order.
 *
 *   NoArgs()                 -> 0x600D
 *   ReturnZero()             -> 0
 *   Echo(a)                  -> a, the whole word
 *   Digits1(a) .. Digits3(a, b, c), Digits6(a, b, c, d, e, f)
 *                            -> the low four bits of each parameter as one hexadecimal digit,
 *                               the first parameter the most significant: Digits3(1, 2, 3)
 *                               is 0x123
 *   CountCall()              -> increments a counter of this module and returns it
 *   CallCount()              -> the counter, unchanged
 *   Halves(low, high)        -> a 64-bit result: low in its low half, high above it. At x64
 *                               that is rax, as a function returning a 32-bit BOOL may leave
 *                               it; at 32 bits edx:eax, of which only eax is a result
 */
#include <stdint.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

static uint32_t calls;

static uint32_t Digit(uint32_t sofar, uint32_t word) { return (sofar << 4) | (word & 0xF); }

EXPORT NoArgs(void) { return 0x600D; }
EXPORT ReturnZero(void) { return 0; }
EXPORT Echo(uint32_t a) { return a; }
EXPORT Digits1(uint32_t a) { return Digit(0, a); }
EXPORT Digits2(uint32_t a, uint32_t b) { return Digit(Digit(0, a), b); }
EXPORT Digits3(uint32_t a, uint32_t b, uint32_t c) { return Digit(Digit(Digit(0, a), b), c); }
EXPORT Digits6(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
  return Digit(Digit(Digit(Digit(Digit(Digit(0, a), b), c), d), e), f);
}
EXPORT CountCall(void) { return ++calls; }
EXPORT CallCount(void) { return calls; }
__declspec(dllexport) uint64_t __stdcall Halves(uint32_t low, uint32_t high) { return ((uint64_t)high << 32) | low; }
