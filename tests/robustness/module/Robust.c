/* zelk_robust.dll: functions for argument lists of a hundred entries, for buffers filled to
 * their end, and a fault in a module of plain C (a module with a runtime of its own, such as
 * a C++ one with its thread library, may keep handles of every process that loads it).
 *
 *   Weighted100(a1, ..., a100)   stdcall: the sum of i * a_i, which shows that every word
 *                                arrived at its place
 *   Squares100(c1, ..., c100)    stdcall: sets *c_i = i * i in each of a hundred cells;
 *                                returns 1
 *   FillUnterminated(text)       stdcall: fills all 1024 characters of a string argument's
 *                                buffer with 'z', leaving no terminating zero; returns 1
 *   WriteViolation()             stdcall: writes to address 0x10
 */
#include <stdint.h>
#include <string.h>

#define EXPORT __declspec(dllexport) uint32_t __stdcall

/* Parameter n*10+d (counting from 0) is named p<n><d>; its weight is n*10+d+1. */
#define WORDS10(n)                                                                                            \
  uint32_t p##n##0, uint32_t p##n##1, uint32_t p##n##2, uint32_t p##n##3, uint32_t p##n##4, uint32_t p##n##5, \
      uint32_t p##n##6, uint32_t p##n##7, uint32_t p##n##8, uint32_t p##n##9
#define CELLS10(n)                                                                                            \
  int32_t *p##n##0, int32_t *p##n##1, int32_t *p##n##2, int32_t *p##n##3, int32_t *p##n##4, int32_t *p##n##5, \
      int32_t *p##n##6, int32_t *p##n##7, int32_t *p##n##8, int32_t *p##n##9
#define ALL10(M) M(0), M(1), M(2), M(3), M(4), M(5), M(6), M(7), M(8), M(9)

#define WEIGHT(n, d) ((uint32_t)((n)*10 + (d) + 1))
#define TERM(n, d) WEIGHT(n, d) * p##n##d
#define SUM10(n)                                                                                           \
  (TERM(n, 0) + TERM(n, 1) + TERM(n, 2) + TERM(n, 3) + TERM(n, 4) + TERM(n, 5) + TERM(n, 6) + TERM(n, 7) + \
   TERM(n, 8) + TERM(n, 9))
#define SQUARE(n, d) *p##n##d = (int32_t)(WEIGHT(n, d) * WEIGHT(n, d));
#define SQUARES10(n) \
  SQUARE(n, 0)       \
  SQUARE(n, 1) SQUARE(n, 2) SQUARE(n, 3) SQUARE(n, 4) SQUARE(n, 5) SQUARE(n, 6) SQUARE(n, 7) SQUARE(n, 8) SQUARE(n, 9)

EXPORT Weighted100(ALL10(WORDS10)) {
  return SUM10(0) + SUM10(1) + SUM10(2) + SUM10(3) + SUM10(4) + SUM10(5) + SUM10(6) + SUM10(7) + SUM10(8) + SUM10(9);
}

EXPORT Squares100(ALL10(CELLS10)) {
  SQUARES10(0)
  SQUARES10(1) SQUARES10(2) SQUARES10(3) SQUARES10(4) SQUARES10(5) SQUARES10(6) SQUARES10(7) SQUARES10(8)
      SQUARES10(9) return 1;
}

EXPORT FillUnterminated(char *text) {
  memset(text, 'z', 1024);
  return 1;
}

static volatile uintptr_t unmappedAddress = 0x10;

EXPORT WriteViolation(void) {
  *(volatile uint32_t *)unmappedAddress = 1;
  return 1;
}
