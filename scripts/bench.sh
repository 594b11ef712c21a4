#!/usr/bin/env bash
# Builds the native tree and runs the INI benchmarks: the double-byte parse of 1 MB and 10 MB
# (linear time) and description files of 11, 101 and 1001 sections against Debian's inih.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/native --target ini_bench >/dev/null
build/native/native/bench/ini_bench "$@"
