#pragma once
#include <cstddef>
#include <cstdint>

class ImageBytes;

// How many bytes of arguments a 32-bit x86 function removes, read from its own code: the
// instructions are decoded straight on from its first byte up to the first return, `ret N`
// giving N and `ret` 0 (every return of one function removes the same), following forward
// jumps. False when that return is not reached: a backward or indirect jump, an instruction
// the decoder does not know, or kMaxReturnScan bytes without one. Decoding needs no module
// loaded.
constexpr std::size_t kMaxReturnScan = 512;
bool FindReturnBytes(const ImageBytes& image, std::uint32_t rva, unsigned& bytes);

// The same over code bytes in memory (for tests and callers that hold the code).
bool FindReturnBytesIn(const unsigned char* code, std::size_t size, unsigned& bytes);
