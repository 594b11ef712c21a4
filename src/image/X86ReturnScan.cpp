// A length decoder for the 32-bit x86 instructions that compilers put in function bodies:
// enough to walk from a function's start to its return without executing anything.
#include "image/X86ReturnScan.h"

#include "image/ImageBytes.h"

namespace {

enum Operand : unsigned char {
  kBad,        // unknown here: decoding stops
  kNone,       // the opcode alone
  kModRm,      // ModRM (+ SIB + displacement)
  kModRmImm8,  // ModRM ... then an 8-bit immediate
  kModRmImmZ,  // ModRM ... then a 16/32-bit immediate (by operand size)
  kImm8,
  kImm16,
  kImmZ,
  kRel8,     // conditional short jumps, loops
  kRelZ,     // call rel32
  kJump,     // unconditional jumps: decoding stops
  kReturn,   // ret
  kReturnN,  // ret imm16
  kMoffs,    // A0..A3: a 32-bit address
  kEnter,    // imm16 imm8
  kFar,      // ptr16:32
  kGroup3,   // F6/F7: an immediate for /0 and /1 only
  kPrefix,
  kTwoByte,
};

// The one-byte opcode map, by opcode.
Operand OneByte(unsigned char op) {
  if (op < 0x40) {
    if (op == 0x0F) return kTwoByte;
    if ((op & 7) <= 3) return kModRm;  // ALU r/m forms
    if ((op & 7) == 4) return kImm8;   // ALU al, imm8
    if ((op & 7) == 5) return kImmZ;   // ALU eax, imm
    if (op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E) return kPrefix;
    return kNone;  // push/pop segment, daa, das, aaa, aas
  }
  if (op < 0x60) return kNone;  // inc, dec, push, pop
  switch (op) {
    case 0x60:
    case 0x61:
      return kNone;
    case 0x62:
    case 0x63:
      return kModRm;
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
      return kPrefix;
    case 0x68:
      return kImmZ;
    case 0x69:
      return kModRmImmZ;
    case 0x6A:
      return kImm8;
    case 0x6B:
      return kModRmImm8;
    case 0x6C:
    case 0x6D:
    case 0x6E:
    case 0x6F:
      return kNone;
    default:
      break;
  }
  if (op >= 0x70 && op <= 0x7F) return kRel8;
  if (op == 0x80 || op == 0x82 || op == 0x83) return kModRmImm8;
  if (op == 0x81) return kModRmImmZ;
  if (op >= 0x84 && op <= 0x8F) return kModRm;
  if (op >= 0x90 && op <= 0x99) return kNone;
  if (op == 0x9A) return kFar;
  if (op >= 0x9B && op <= 0x9F) return kNone;
  if (op >= 0xA0 && op <= 0xA3) return kMoffs;
  if (op >= 0xA4 && op <= 0xA7) return kNone;
  if (op == 0xA8) return kImm8;
  if (op == 0xA9) return kImmZ;
  if (op >= 0xAA && op <= 0xAF) return kNone;
  if (op >= 0xB0 && op <= 0xB7) return kImm8;
  if (op >= 0xB8 && op <= 0xBF) return kImmZ;
  switch (op) {
    case 0xC0:
    case 0xC1:
      return kModRmImm8;
    case 0xC2:
      return kReturnN;
    case 0xC3:
      return kReturn;
    case 0xC4:
    case 0xC5:
      return kModRm;
    case 0xC6:
      return kModRmImm8;
    case 0xC7:
      return kModRmImmZ;
    case 0xC8:
      return kEnter;
    case 0xC9:
      return kNone;  // leave
    case 0xCC:
      return kNone;  // int3
    case 0xCD:
      return kImm8;
    case 0xD0:
    case 0xD1:
    case 0xD2:
    case 0xD3:
      return kModRm;
    case 0xD4:
    case 0xD5:
      return kImm8;
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
      return kRel8;
    case 0xE4:
    case 0xE5:
    case 0xE6:
    case 0xE7:
      return kImm8;
    case 0xE8:
      return kRelZ;
    case 0xE9:
    case 0xEA:
    case 0xEB:
      return kJump;
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
      return kNone;
    case 0xF0:
    case 0xF2:
    case 0xF3:
      return kPrefix;
    case 0xF4:
    case 0xF5:
      return kNone;
    case 0xF6:
    case 0xF7:
      return kGroup3;
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFD:
      return kNone;
    case 0xFE:
    case 0xFF:
      return kModRm;  // FF /4 and /5 are jumps: see below
    default:
      break;
  }
  if (op >= 0xD8 && op <= 0xDF) return kModRm;  // x87
  return kBad;                                  // C8..CF far returns and interrupts, D6, D7, F1
}

// The two-byte map (after 0F), as far as compiled function bodies use it.
Operand TwoByte(unsigned char op) {
  if (op >= 0x80 && op <= 0x8F) return kRelZ;   // jcc rel32: decoding goes on
  if (op >= 0x40 && op <= 0x4F) return kModRm;  // cmov
  if (op >= 0x90 && op <= 0x9F) return kModRm;  // setcc
  if ((op >= 0x10 && op <= 0x17) || (op >= 0x28 && op <= 0x2F) || (op >= 0x50 && op <= 0x6F) ||
      (op >= 0x74 && op <= 0x76) || (op >= 0x7E && op <= 0x7F) || op >= 0xD0)
    return op == 0xFF ? kBad : kModRm;  // SSE and MMX forms
  switch (op) {
    case 0x1F:
      return kModRm;  // long nop
    case 0x0B:
      return kBad;  // ud2: decoding stops
    case 0x31:
    case 0xA2:
      return kNone;  // rdtsc, cpuid
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x73:
      return kModRmImm8;
    case 0xA3:
    case 0xA5:
    case 0xAB:
    case 0xAD:
    case 0xAF:
      return kModRm;
    case 0xA4:
    case 0xAC:
    case 0xBA:
      return kModRmImm8;
    case 0xB0:
    case 0xB1:
    case 0xB3:
    case 0xB6:
    case 0xB7:
    case 0xBB:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xBF:
      return kModRm;
    case 0xC0:
    case 0xC1:
      return kModRm;
    case 0xC2:
    case 0xC4:
    case 0xC5:
    case 0xC6:
      return kModRmImm8;
    case 0xC7:
      return kModRm;
    default:
      break;
  }
  if (op >= 0xC8 && op <= 0xCF) return kNone;  // bswap
  return kBad;
}

// Length of ModRM with SIB and displacement (32-bit addressing); 0 when it does not fit.
std::size_t ModRmLength(const unsigned char* p, std::size_t left) {
  if (left < 1) return 0;
  const unsigned mod = p[0] >> 6, rm = p[0] & 7;
  std::size_t length = 1;
  if (mod != 3 && rm == 4) {
    if (left < 2) return 0;
    ++length;
    if (mod == 0 && (p[1] & 7) == 5) length += 4;
  }
  if (mod == 0 && rm == 5) length += 4;
  if (mod == 1) length += 1;
  if (mod == 2) length += 4;
  return length <= left ? length : 0;
}

}  // namespace

bool FindReturnBytesIn(const unsigned char* code, std::size_t size, unsigned& bytes) {
  std::size_t at = 0;
  while (at < size) {
    bool operandSize16 = false;
    unsigned char op = code[at];
    Operand kind = OneByte(op);
    std::size_t prefixes = 0;
    while (kind == kPrefix) {
      if (op == 0x66) operandSize16 = true;
      if (op == 0x67) return false;  // 16-bit addressing: not in compiled 32-bit code
      if (++prefixes > 4 || ++at >= size) return false;
      op = code[at];
      kind = OneByte(op);
    }
    ++at;
    if (kind == kTwoByte) {
      if (at >= size) return false;
      kind = TwoByte(code[at++]);
    }
    const std::size_t immZ = operandSize16 ? 2 : 4;
    const std::size_t left = size - at;
    std::size_t length = 0;
    if (kind == kJump && (op == 0xEB || op == 0xE9)) {
      // A forward jump is followed (compilers jump to a shared epilogue); a backward one
      // closes a loop whose way out was passed already: decoding stops there.
      const std::size_t width = op == 0xEB ? 1 : immZ;
      if (size - at < width || width == 2) return false;
      std::int32_t offset = 0;
      if (width == 1)
        offset = static_cast<signed char>(code[at]);
      else
        offset = static_cast<std::int32_t>(code[at] | code[at + 1] << 8 | code[at + 2] << 16 |
                                           static_cast<std::uint32_t>(code[at + 3]) << 24);
      const std::size_t next = at + width;
      if (offset <= 0 || static_cast<std::size_t>(offset) >= size - next) return false;
      at = next + static_cast<std::size_t>(offset);
      continue;
    }
    switch (kind) {
      case kBad:
      case kJump:
      case kPrefix:
      case kTwoByte:
        return false;
      case kReturn:
        bytes = 0;
        return true;
      case kReturnN:
        if (left < 2) return false;
        bytes = static_cast<unsigned>(code[at] | code[at + 1] << 8);
        return true;
      case kNone:
        length = 0;
        break;
      case kImm8:
      case kRel8:
        length = 1;
        break;
      case kImm16:
        length = 2;
        break;
      case kImmZ:
      case kRelZ:
        length = immZ;
        break;
      case kMoffs:
        length = 4;
        break;
      case kEnter:
        length = 3;
        break;
      case kFar:
        length = 6;
        break;
      case kModRm:
      case kModRmImm8:
      case kModRmImmZ:
      case kGroup3: {
        length = ModRmLength(code + at, left);
        if (length == 0) return false;
        const unsigned reg = (code[at] >> 3) & 7;
        if (op == 0xFF && (reg == 4 || reg == 5)) return false;  // jmp through memory
        if (kind == kModRmImm8) length += 1;
        if (kind == kModRmImmZ) length += immZ;
        if (kind == kGroup3 && reg <= 1) length += op == 0xF6 ? 1 : immZ;
        break;
      }
    }
    if (length > left) return false;
    at += length;
  }
  return false;
}

bool FindReturnBytes(const ImageBytes& image, std::uint32_t rva, unsigned& bytes) {
  unsigned char code[kMaxReturnScan];
  // As much as the image holds, up to the scan's limit.
  for (std::size_t size = kMaxReturnScan; size >= 16; size /= 2)
    if (image.Read(rva, code, size)) return FindReturnBytesIn(code, size, bytes);
  return false;
}
