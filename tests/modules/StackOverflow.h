#pragma once
// For fixture modules: recursion with 256 bytes of locals per level until the stack
// overflows. The locals are read after the inner call, so no level becomes a jump.
#include <cstdint>

inline volatile std::uint32_t overflowNeverReached = 0xFFFFFFFFu;

inline std::uint32_t RecurseUntilTheStackOverflows(std::uint32_t depth = 0) {
  volatile char block[256];
  block[0] = static_cast<char>(depth);
  if (depth == overflowNeverReached) return 0;
  return RecurseUntilTheStackOverflows(depth + 1) + block[0];
}
