// The exception handler that the unwind data of GuardedCallX64.S names. It is asked only
// about exceptions that no frame inside the callee handled: it records the code, has
// RtlUnwindEx unwind the callee's frames and continue at the recovery point of the frame.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "invoke/GuardedCall.h"
#include "invoke/GuardedCallX64Frame.h"

static_assert(sizeof(void*) == 8, "the call primitive is x64 code");
static_assert(offsetof(GuardedCallResult, result) == GUARDED_X64_RESULT_WORD &&
                  offsetof(GuardedCallResult, balanced) == GUARDED_X64_RESULT_BALANCED &&
                  offsetof(GuardedCallResult, bytesPushed) == GUARDED_X64_RESULT_BYTES_PUSHED &&
                  offsetof(GuardedCallResult, bytesRemoved) == GUARDED_X64_RESULT_BYTES_REMOVED &&
                  offsetof(GuardedCallResult, lastError) == GUARDED_X64_RESULT_LAST_ERROR &&
                  sizeof(GuardedCallResult) == GUARDED_X64_RESULT_SIZE,
              "the machine code writes the result at these offsets and clears this size");

extern "C" void GuardedCallRecover();

extern "C" EXCEPTION_DISPOSITION GuardedCallHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                    DISPATCHER_CONTEXT* dispatcher) {
  // Called again while the unwind passes: nothing to do then.
  if (record->ExceptionFlags & EXCEPTION_UNWIND) return ExceptionContinueSearch;
  GuardedCallResult* result =
      *reinterpret_cast<GuardedCallResult**>(static_cast<char*>(frame) + GUARDED_X64_FRAME_RESULT);
  result->faulted = 1;
  result->faultCode = record->ExceptionCode;
  result->faultAddress = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
  result->faultParameterCount = record->NumberParameters;
  for (DWORD i = 0; i < 2 && i < record->NumberParameters; ++i)
    result->faultParameters[i] = record->ExceptionInformation[i];
  // The frame goes to the recovery point as rax.
  RtlUnwindEx(frame, reinterpret_cast<void*>(&GuardedCallRecover), record, frame, context, dispatcher->HistoryTable);
  return ExceptionContinueSearch;  // not reached: RtlUnwindEx continues at the recovery point
}
