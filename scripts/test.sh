#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Windows build under
# Wine, then the native build of the platform-free pieces (sanitizers, fuzzing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

# ZELK_JOBS caps the parallel jobs of builds and test runs (default: every core).
jobs="${ZELK_JOBS:-$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
bash scripts/build-windows.sh

echo "== Windows tests (Wine)"
ctest --test-dir build/windows -j "$jobs" --output-on-failure --timeout 900
echo "== Long run: handles, heap and temporary files over 10,000 actions"
grep -hE 'temp files|growth from the first' build/windows/Testing/Temporary/LastTest.log || true

echo "== Native build (sanitizers)"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/native
ctest --test-dir build/native -j "$jobs" --output-on-failure --timeout 900

echo "== INI double-byte parse (linear time; full table: scripts/bench.sh)"
build/native/native/bench/ini_bench --double-byte

# Reaching here, every CTest entry of both trees passed (a failure stops the script above).
entries() { ctest --test-dir "$1" -N | sed -n 's/^Total Tests: //p'; }
cases="$(grep -hE '^\[  PASSED  \] [0-9]+ tests?\.' build/windows/Testing/Temporary/LastTest.log \
  build/native/Testing/Temporary/LastTest.log | awk '{ n += $4 } END { print n + 0 }')"
echo "== Summary: $(entries build/windows) Windows and $(entries build/native) native CTest entries, $cases GoogleTest cases"
echo "tests: $(( $(entries build/windows) + $(entries build/native) )) passed, 0 failed"
