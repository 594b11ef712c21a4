#pragma once
#include <cstddef>
#include <cstdint>

#include "call/ArgWord.h"

// What one guarded call came back with. The layout is read and written by the machine code
// of GuardedCall.cpp; its offsets are checked there.
struct GuardedCallResult {
  ArgWord result;           // the callee's eax
  std::uint32_t balanced;   // non-zero when esp came back to the recorded position
  std::uint32_t faulted;    // non-zero when a structured exception ended the call
  std::uint32_t faultCode;  // the exception code when faulted
};

// Pushes count words last to first (words[0] ends up as the first stdcall parameter), raises
// the breakpoint trap right before the call when breakBeforeCall is non-zero, calls entry and
// compares esp with its value before the first push; esp is put back either way. The call
// runs inside a structured exception frame of its own: a fault in the callee ends the call
// and is reported in the result instead of being dispatched further. The frame is
// registered only for the duration of the call, so exceptions that the callee handles
// itself never reach it.
extern "C" void GuardedCall(void* entry, const ArgWord* words, std::size_t count,
                            int breakBeforeCall, GuardedCallResult* result);
