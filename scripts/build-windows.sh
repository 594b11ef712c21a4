#!/usr/bin/env bash
# Configures and builds the 32-bit Windows tree: Zelk.dll, test programs and fixtures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${ZELK_BUILD_DIR:-build/windows}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ${ZELK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" "$@"
