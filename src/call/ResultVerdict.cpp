#include "call/ResultVerdict.h"

#include <cstdint>

bool ResultFailsAction(SuccessRule rule, ArgWord result) {
  switch (rule) {
    case SuccessRule::kZero:
      return result != 0;
    case SuccessRule::kHresult:
      // An HRESULT is 32 bits wide: its sign bit is bit 31, whatever lies above.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(result)) < 0;
    case SuccessRule::kAny:
      return false;
    default:  // kNonzero
      return result == 0;
  }
}
