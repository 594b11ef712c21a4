#pragma once
#include <cstddef>

#include "call/ArgWord.h"
#include "front/PlatformSeam.h"

using ModuleHandle = void*;
using EntryAddress = void*;

// What the call primitive reports: the result word and whether the stack pointer came back
// to where it was before the words were pushed (it has been put back either way).
struct CallOutcome {
  ArgWord result;
  bool stackBalanced;
};

// The five platform operations of an invocation, plus the guarded read of a text that the
// called function returned. A structured exception inside Call leaves as a CalleeFault;
// inside CopyText it makes CopyText answer false.
class InvokePlatform {
 public:
  virtual ~InvokePlatform() = default;

  virtual ModuleHandle FindLoadedModule(const char* fileName) = 0;  // adds no reference
  virtual ModuleHandle LoadModule(const char* path) = 0;
  virtual EntryAddress FindExport(ModuleHandle module, const char* name) = 0;
  virtual void ReleaseModule(ModuleHandle module) = 0;
  // Pushes words last to first, raises the breakpoint trap right before the call when
  // breakBeforeCall is set, calls entry and compares the stack pointer.
  virtual CallOutcome Call(EntryAddress entry, const ArgWord* words, std::size_t count,
                           bool breakBeforeCall) = 0;
  // Copies the zero-terminated text at address into buffer (at most size - 1 characters,
  // always terminated). False when the memory cannot be read.
  virtual bool CopyText(ArgWord address, char* buffer, std::size_t size) = 0;

  static InvokePlatform& Platform();
};

inline InvokePlatform& Invocation() { return Seam<InvokePlatform>::Get(); }
