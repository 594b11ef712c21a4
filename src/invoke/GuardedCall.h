#pragma once
#include <cstddef>
#include <cstdint>

#include "call/ArgWord.h"

// What one guarded call came back with. Each architecture's primitive writes every field on
// every path, whatever the caller put there; its machine code reads and writes the layout,
// and its own file checks the offsets it uses.
//
// The stack figures are measured at the call instruction: bytesPushed is what the primitive
// pushed for the words (count times the word size), bytesRemoved is how far the stack
// pointer moved up from its value at the call instruction to its value after the return.
// A stdcall callee removes its own parameters (bytesRemoved ==
// bytesPushed), a cdecl one leaves them (0), one that takes more words than it was given
// removes more. Where the caller always removes the arguments (x64), bytesRemoved is 0.
// On 32-bit x86 the call is not balanced either when the callee wrote over the guard's own
// fault frame, which a callee taking many more words than it was given does.
struct GuardedCallResult {
  ArgWord result;           // the callee's integer return register
  std::uint32_t balanced;   // non-zero when the callee left the stack (and on x64 the
                            // non-volatile registers) as the convention demands; on
                            // 32-bit x86: bytesRemoved == bytesPushed
  std::uint32_t faulted;    // non-zero when a structured exception ended the call
  std::uint32_t faultCode;  // ExceptionCode
  std::uint32_t bytesPushed;
  std::int32_t bytesRemoved;          // 0 after a fault: the call did not return
  std::uintptr_t faultAddress;        // ExceptionAddress: where it happened
  std::uint32_t faultParameterCount;  // NumberParameters of the exception record
  std::uintptr_t faultParameters[2];  // ExceptionInformation[0] and [1] (0 where absent);
                                      // for an access violation the access kind (0 read,
                                      // 1 write, 8 execute) and the address it touched
  std::uint32_t frameDamaged;         // 32-bit x86: non-zero when the callee wrote over the
                                      // guard's fault frame (balanced is then zero too); 0 elsewhere
  std::uintptr_t frameLink;           // 32-bit x86: the link of the guard's fault frame (the
                                      // frame registered before it), kept here, outside the
                                      // stack the callee writes into; 0 elsewhere
  std::uint32_t lastError;            // the thread's last error as the callee left it: the
                                      // primitive clears it in the thread's own block right before
                                      // the call and reads it right after, before any other code
                                      // can change it; 0 after a fault
};

// Pushes count words so that words[0] is the first parameter (on the stack last to first,
// as the 32-bit conventions pass them), raises the breakpoint trap right before the call
// when breakBeforeCall is non-zero, calls entry and measures the stack; the stack pointer
// is put back either way. The call runs inside a structured exception frame of its own: a
// fault in the callee ends the call and is reported in the result instead of being
// dispatched further. The frame is registered only for the duration of the call, so
// exceptions that the callee handles itself never reach it.
extern "C" void GuardedCall(void* entry, const ArgWord* words, std::size_t count, int breakBeforeCall,
                            GuardedCallResult* result);
