#!/usr/bin/env bash
# Configures and builds a Windows tree: Zelk.dll, test programs and fixtures in build/windows;
# with ZELK_ARCH=x64, Zelk64.dll and the same for x64 in build/windows64.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
case "${ZELK_ARCH:-x86}" in
  x86) toolchain=mingw-i686.cmake; build="${ZELK_BUILD_DIR:-build/windows}" ;;
  x64) toolchain=mingw-x86_64.cmake; build="${ZELK_BUILD_DIR:-build/windows64}" ;;
  *) echo "ZELK_ARCH must be x86 or x64" >&2; exit 2 ;;
esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" ${ZELK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" "$@"
