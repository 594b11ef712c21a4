#pragma once
// Invariant checks of the fuzz targets: a broken one prints what broke and aborts, which
// libFuzzer reports as a crash and keeps as an artifact.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzInvariantBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : FuzzInvariantBroken(#condition, __FILE__, __LINE__))
