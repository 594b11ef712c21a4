// zelk_faults.dll of the x64 build: the exports of Faults.cpp, with the callee's own
// exception handlers named in its unwind data, as x64 has them (no frame list at fs:[0]).
//
//   ReadViolation(), WriteViolation(), Breakpoint(), Divide(a, b), RaiseCode(code)
//   HandlesOwnStructuredException()  raises 0xE0000101 in a function whose own handler
//                                    lets it go on; returns how often the handler saw it (1)
//   HandlesOwnCppException()         throws and catches a C++ exception; returns 1 when caught
//   FaultsInsideOwnFrame()           reads address 0x10 in a function whose handler does not
//                                    handle the fault but counts being unwound
//   OwnFrameUnwinds()                how often that handler was called to unwind
//   OverflowsTheStack()              recurses with 256 bytes of locals per level until the
//                                    stack overflows
#include <windows.h>

#include <cstdint>
#include <stdexcept>

#include "StackOverflow.h"

#define EXPORT extern "C" __declspec(dllexport) std::uint32_t

namespace {

volatile std::uintptr_t unmappedAddress = 0x10;

volatile std::uint32_t& Unmapped() { return *reinterpret_cast<volatile std::uint32_t*>(unmappedAddress); }
constexpr DWORD kOwnCode = 0xE0000101;

long handledOwn;
long ownFrameUnwinds;

}  // namespace

extern "C" EXCEPTION_DISPOSITION ContinueOwnCode(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & EXCEPTION_UNWIND) return ExceptionContinueSearch;
  if (record->ExceptionCode == kOwnCode && !(record->ExceptionFlags & EXCEPTION_NONCONTINUABLE)) {
    ++handledOwn;
    return ExceptionContinueExecution;
  }
  return ExceptionContinueSearch;
}

extern "C" EXCEPTION_DISPOSITION CountUnwinds(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & EXCEPTION_UNWIND) ++ownFrameUnwinds;
  return ExceptionContinueSearch;
}

EXPORT ReadViolation() { return Unmapped(); }
EXPORT WriteViolation() {
  Unmapped() = 1;
  return 1;
}
EXPORT Breakpoint() {
  __asm__ __volatile__("int3");
  return 1;
}
EXPORT Divide(std::uint32_t a, std::uint32_t b) { return a / b; }
EXPORT RaiseCode(std::uint32_t code) {
  RaiseException(code, 0, 0, nullptr);
  return 1;
}

// The handler goes into this function's unwind data; the function needs no C++ handler of
// its own (nothing in it throws), so the two do not meet.
EXPORT __attribute__((noinline)) HandlesOwnStructuredException() {
  __asm__ __volatile__(".seh_handler ContinueOwnCode, @except");
  handledOwn = 0;
  RaiseException(kOwnCode, 0, 0, nullptr);
  return static_cast<std::uint32_t>(handledOwn);
}

EXPORT HandlesOwnCppException() {
  try {
    throw std::runtime_error("handled inside the module");
  } catch (const std::runtime_error&) {
    return 1;
  }
  return 0;
}

EXPORT __attribute__((noinline)) FaultsInsideOwnFrame() {
  __asm__ __volatile__(".seh_handler CountUnwinds, @except, @unwind");
  return Unmapped();
}

EXPORT OwnFrameUnwinds() { return static_cast<std::uint32_t>(ownFrameUnwinds); }

EXPORT OverflowsTheStack() { return RecurseUntilTheStackOverflows(); }
