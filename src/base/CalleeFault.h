#pragma once
#include <cstdint>

// A structured exception (access violation, breakpoint, a raised code, ...) that happened
// inside the called function or while reading memory it handed back. It leaves the
// invocation as this C++ exception, which the dispatcher's catch-all turns into message 2011.
struct CalleeFault {
  std::uint32_t code;          // the exception code
  std::uintptr_t address = 0;  // where it happened (ExceptionAddress); 0 when not known
  // For an access violation (or an in-page error), what the faulting instruction did and
  // to which address: the first two exception parameters.
  bool hasAccess = false;
  std::uintptr_t accessKind = 0;  // 0 read, 1 write, 8 execute
  std::uintptr_t accessTarget = 0;
};
