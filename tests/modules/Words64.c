/* zelk_words64.dll (x64 build only): where the words of a call arrive, whole.
 *
 *   Word(which, w1, ..., w9)   -> w<which>, all 64 bits (0 for another which): the first
 *                                 three words come in registers, the rest on the stack
 *   DoubleBits(d)              -> the bits of its double parameter (xmm0)
 *   SecondDoubleBits(a, d)     -> the bits of its second, double parameter (xmm1)
 *   LowHalfOnly()              -> a 64-bit word whose low 32 bits are zero and whose upper
 *                                 half is not: 0x0000000100000000
 *   ReadCell(cell)             -> the whole 64-bit cell it points to
 *   WriteDword(cell, value)    -> writes the low 32 bits of value through a DWORD*, leaves the
 *                                 rest of the cell alone; returns 1
 *   WriteQword(cell, value)    -> writes all of value through a ULONGLONG*; returns 1
 */
#include <stdint.h>
#include <string.h>

#define EXPORT __declspec(dllexport) uint64_t

EXPORT Word(uint64_t which, uint64_t w1, uint64_t w2, uint64_t w3, uint64_t w4, uint64_t w5, uint64_t w6, uint64_t w7,
            uint64_t w8, uint64_t w9) {
  const uint64_t words[] = {w1, w2, w3, w4, w5, w6, w7, w8, w9};
  return which >= 1 && which <= 9 ? words[which - 1] : 0;
}

EXPORT DoubleBits(double d) {
  uint64_t bits;
  memcpy(&bits, &d, sizeof bits);
  return bits;
}

EXPORT SecondDoubleBits(uint64_t a, double d) {
  (void)a;
  uint64_t bits;
  memcpy(&bits, &d, sizeof bits);
  return bits;
}

EXPORT LowHalfOnly(void) { return UINT64_C(0x100000000); }

EXPORT ReadCell(const uint64_t* cell) { return *cell; }

EXPORT WriteDword(uint32_t* cell, uint64_t value) {
  *cell = (uint32_t)value;
  return 1;
}

EXPORT WriteQword(uint64_t* cell, uint64_t value) {
  *cell = value;
  return 1;
}
