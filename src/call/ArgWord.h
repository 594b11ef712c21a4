#pragma once
#include <cstdint>

// One word pushed for an argument, and the called function's result: a stack slot of the
// target. The 32-bit build's words are 32 bits wide; pointer and string arguments push the
// address of their own storage, so the word is as wide as an address.
using ArgWord = std::uintptr_t;
