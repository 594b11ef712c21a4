// zelk_faults.dll: stdcall functions that fault, and functions that raise exceptions and
// handle them themselves.
//
//   ReadViolation()            reads address 0x10
//   WriteViolation()           writes address 0x10
//   Breakpoint()               executes int3
//   Divide(a, b)               a / b as unsigned integers: Divide(7, 0) divides by zero
//   RaiseCode(code)            RaiseException(code, 0, 0, NULL)
//   HandlesOwnStructuredException()
//                              raises 0xE0000101 inside an exception frame of its own whose
//                              handler lets it go on; returns how often its handler saw it (1)
//   HandlesOwnCppException()   throws and catches a C++ exception; returns 1 when caught
//   FaultsInsideOwnFrame()     registers a frame of its own that does not handle the fault,
//                              then reads address 0x10
//   OwnFrameUnwinds()          how often that frame was called to unwind
//   OverflowsTheStack()        recurses with 256 bytes of locals per level until the stack
//                              overflows
#include <windows.h>
#include <intrin.h>

#include <cstdint>
#include <stdexcept>

#include "StackOverflow.h"

#define EXPORT extern "C" __declspec(dllexport) std::uint32_t __stdcall

namespace {

// Read through a volatile variable, so that the compiler neither folds nor warns about it.
volatile std::uintptr_t unmappedAddress = 0x10;

volatile std::uint32_t& Unmapped() { return *reinterpret_cast<volatile std::uint32_t*>(unmappedAddress); }
constexpr DWORD kOwnCode = 0xE0000101;

long handledOwn;
long ownFrameUnwinds;

struct RegistrationRecord {
  RegistrationRecord* next;
  void* handler;
};

extern "C" EXCEPTION_DISPOSITION __cdecl ContinueOwnCode(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionCode == kOwnCode && !(record->ExceptionFlags & EXCEPTION_NONCONTINUABLE)) {
    ++handledOwn;
    return ExceptionContinueExecution;
  }
  return ExceptionContinueSearch;
}

extern "C" EXCEPTION_DISPOSITION __cdecl CountUnwinds(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) ++ownFrameUnwinds;
  return ExceptionContinueSearch;
}

// Registers a frame at fs:[0] for as long as it lives (it lives on the stack, as it must).
class OwnFrame {
 public:
  explicit OwnFrame(void* handler) {
    record_.handler = handler;
    record_.next = reinterpret_cast<RegistrationRecord*>(__readfsdword(0));
    __asm__ __volatile__("" ::: "memory");
    __writefsdword(0, reinterpret_cast<DWORD>(&record_));
  }
  ~OwnFrame() {
    __writefsdword(0, reinterpret_cast<DWORD>(record_.next));
    __asm__ __volatile__("" ::: "memory");
  }

 private:
  volatile RegistrationRecord record_;
};

}  // namespace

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

EXPORT HandlesOwnStructuredException() {
  handledOwn = 0;
  {
    OwnFrame frame(reinterpret_cast<void*>(&ContinueOwnCode));
    RaiseException(kOwnCode, 0, 0, nullptr);
  }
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

EXPORT FaultsInsideOwnFrame() {
  OwnFrame frame(reinterpret_cast<void*>(&CountUnwinds));
  return Unmapped();
}

EXPORT OwnFrameUnwinds() { return static_cast<std::uint32_t>(ownFrameUnwinds); }

EXPORT OverflowsTheStack() { return RecurseUntilTheStackOverflows(); }
