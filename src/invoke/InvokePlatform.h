#pragma once
#include <cstddef>

#include <cstdint>
#include <string>
#include <vector>

#include "base/CalleeFault.h"
#include "base/PlatformSeam.h"
#include "call/ArgWord.h"
#include "call/CallWords.h"
#include "invoke/LoadFailureText.h"
#include "invoke/ModuleSearch.h"

using ModuleHandle = void*;
using EntryAddress = void*;

// What the call primitive reports. The stack pointer has been put back either way.
struct CallOutcome {
  ArgWord result = 0;         // the callee's return value; 0 after a fault
  bool stackBalanced = true;  // the callee removed exactly what the described convention asks
  // The stack figures of the call: what was pushed for the words, and how far the callee
  // moved the stack pointer up (a stdcall callee removes bytesPushed, a cdecl one 0). Both
  // are 0 after a fault, bytesPushed aside.
  std::uint32_t bytesPushed = 0;
  std::int32_t bytesRemoved = 0;
  // A structured exception ended the call; fault says which and where.
  bool faulted = false;
  CalleeFault fault{0};
  // The thread's last error as the callee left it (cleared right before the call); 0 after
  // a fault.
  std::uint32_t lastError = 0;
};

// The five platform operations of an invocation, plus the guarded read of a text that the
// called function returned. A structured exception inside Call comes back in the outcome;
// inside CopyText it makes CopyText answer false.
class InvokePlatform {
 public:
  virtual ~InvokePlatform() = default;

  virtual ModuleHandle FindLoadedModule(const char* fileName) = 0;  // adds no reference
  // Searches as PlanModuleLoad says, never changing the process's own search settings.
  virtual ModuleHandle LoadModule(const char* path, DependencySearch search, ModuleLoadError& error) = 0;
  ModuleHandle LoadModule(const char* path) {
    ModuleLoadError ignored;
    return LoadModule(path, DependencySearch::WithModuleFolder, ignored);
  }
  virtual EntryAddress FindExport(ModuleHandle module, const char* name) = 0;
  virtual void ReleaseModule(ModuleHandle module) = 0;
  // Pushes words last to first, raises the breakpoint trap right before the call when
  // breakBeforeCall is set, calls entry and checks the stack against convention (where the
  // platform has but one convention, it ignores the word). The words are off the stack
  // afterwards, whoever removed them.
  virtual CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count, CallConvention convention,
                           bool breakBeforeCall) = 0;
  // Copies the zero-terminated text at address into buffer (at most size - 1 characters,
  // always terminated). False when the memory cannot be read.
  virtual bool CopyText(ArgWord address, char* buffer, std::size_t size) = 0;
  // The same for a text of UTF-16 units; size counts units.
  virtual bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) = 0;

  // What the log says about a failed call; empty where the platform cannot tell.
  // The names a loaded module exports, read from its image.
  virtual std::vector<std::string> ExportNames(ModuleHandle) { return {}; }
  // "name.dll+0x00001A2B" for an address inside a module of the process.
  virtual std::string CodeLocation(std::uintptr_t) { return {}; }

  static InvokePlatform& Platform();
};

inline InvokePlatform& Invocation() { return Seam<InvokePlatform>::Get(); }
