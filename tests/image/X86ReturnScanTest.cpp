// The stack bytes a 32-bit function removes, read from its code: hand-assembled bodies of
// the shapes compilers emit, and bodies where the scan must give up rather than guess.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/X86ReturnScan.h"

namespace {

TEST(X86ReturnScan, ReadsTheFirstReturn) {
  const struct {
    const char* name;
    std::vector<unsigned char> code;
    bool found;
    unsigned bytes;
  } cases[] = {
      {"ret 8", {0xC2, 0x08, 0x00}, true, 8},
      {"ret", {0xC3}, true, 0},
      {"ret 0x104", {0xC2, 0x04, 0x01}, true, 0x104},
      // push ebp; mov ebp, esp; mov eax, [ebp+8]; add eax, [ebp+12]; pop ebp; ret 8
      {"frame", {0x55, 0x89, 0xE5, 0x8B, 0x45, 0x08, 0x03, 0x45, 0x0C, 0x5D, 0xC2, 0x08, 0x00}, true, 8},
      // mov eax, [esp+4]; add eax, [esp+8]; ret   (SIB addressing, cdecl)
      {"sib", {0x8B, 0x44, 0x24, 0x04, 0x03, 0x44, 0x24, 0x08, 0xC3}, true, 0},
      // sub esp, 0x1C; mov dword [esp+4], 0x400; call rel32; add esp, 0x1C; ret 4
      {"call and immediates",
       {0x83, 0xEC, 0x1C, 0xC7, 0x44, 0x24, 0x04, 0x00, 0x04, 0x00, 0x00,
        0xE8, 0,    0,    0,    0,    0x83, 0xC4, 0x1C, 0xC2, 0x04, 0x00},
       true,
       4},
      // test eax, eax; je +2; xor eax, eax; ret 12   (a conditional jump is walked past)
      {"conditional jump", {0x85, 0xC0, 0x74, 0x02, 0x31, 0xC0, 0xC2, 0x0C, 0x00}, true, 12},
      // jne rel32 (0F 85), then ret 4
      {"long conditional jump", {0x0F, 0x85, 0, 0, 0, 0, 0xC2, 0x04, 0x00}, true, 4},
      // mov ax, 0x1234 (operand-size prefix: a 2-byte immediate); ret
      {"operand size", {0x66, 0xB8, 0x34, 0x12, 0xC3}, true, 0},
      // mov eax, [0x12345678] (mod 0, rm 5: a 32-bit displacement); ret 8
      {"absolute address", {0x8B, 0x05, 0x78, 0x56, 0x34, 0x12, 0xC2, 0x08, 0x00}, true, 8},
      // test byte [eax], 1 (F6 /0 takes an immediate); ret
      {"group 3 immediate", {0xF6, 0x00, 0x01, 0xC3}, true, 0},
      // neg eax (F7 /3 takes none); ret 4
      {"group 3 plain", {0xF7, 0xD8, 0xC2, 0x04, 0x00}, true, 4},
      // jmp +1 over an int3 to ret 4; jmp rel32 +2 over two bytes that are no code
      {"forward short jump", {0xEB, 0x01, 0xCC, 0xC2, 0x04, 0x00}, true, 4},
      {"forward jump", {0xE9, 0x02, 0, 0, 0, 0xD6, 0xD6, 0xC3}, true, 0},
      {"jump to itself", {0xEB, 0xFE, 0xC3}, false, 0},
      {"backward jump", {0x90, 0xEB, 0xFD, 0xC3}, false, 0},
      {"jump of length 0", {0xEB, 0x00, 0xC3}, false, 0},
      {"jump past the end", {0xEB, 0x05, 0xC3}, false, 0},
      {"cut jump", {0xE9, 0x01, 0x00}, false, 0},
      {"16-bit jump", {0x66, 0xE9, 0x01, 0x00, 0xCC, 0xC3}, false, 0},
      {"jump through memory", {0xFF, 0x25, 0, 0, 0, 0, 0xC3}, false, 0},
      {"unknown opcode", {0xD6, 0xC3}, false, 0},
      {"ud2", {0x0F, 0x0B, 0xC3}, false, 0},
      {"cut ret N", {0xC2, 0x08}, false, 0},
      {"cut immediate", {0xB8, 0x01, 0x02}, false, 0},
      {"cut ModRM", {0x8B}, false, 0},
      {"cut SIB", {0x8B, 0x44}, false, 0},
      {"prefixes only", {0x66, 0x66, 0x66}, false, 0},
      {"too many prefixes", {0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xC3}, false, 0},
      {"empty", {}, false, 0},
  };
  for (const auto& c : cases) {
    unsigned bytes = 0xDEAD;
    const bool found = FindReturnBytesIn(c.code.data(), c.code.size(), bytes);
    EXPECT_EQ(found, c.found) << c.name;
    if (c.found) EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

TEST(X86ReturnScan, GivesUpWithoutAReturnInTheBytesGiven) {
  std::vector<unsigned char> nops(kMaxReturnScan, 0x90);
  unsigned bytes = 0;
  EXPECT_FALSE(FindReturnBytesIn(nops.data(), nops.size(), bytes));
  nops.back() = 0xC3;
  EXPECT_TRUE(FindReturnBytesIn(nops.data(), nops.size(), bytes));
  EXPECT_EQ(bytes, 0u);
}

}  // namespace
