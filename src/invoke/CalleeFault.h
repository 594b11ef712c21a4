#pragma once
#include <cstdint>

// A structured exception (access violation, breakpoint, a raised code, ...) that happened
// inside the called function or while reading memory it handed back. It leaves the
// invocation as this C++ exception, which the dispatcher's catch-all turns into message 2011.
struct CalleeFault {
  std::uint32_t code;
};
