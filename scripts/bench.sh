#!/usr/bin/env bash
# Runs every benchmark and prints one table:
#   - native Linux build: the INI parse against Debian's inih (description files of 11, 101
#     and 1001 sections), the double-byte parse of 1 MB and 10 MB and the lookups in every
#     section of LF-only files of 4,000 and 16,000 sections (linear time);
#   - under Wine: the lookups of one action against GetPrivateProfileStringA, one action
#     against its two floors (a module of its own: read + load + resolve + call + free; a
#     module loaded already: read + GetModuleHandleA + resolve + call), and start-up on
#     packages of 11, 101 and 1001 sections;
#   - under Wine, the x64 build (Zelk64.dll, 64-bit prefix): one action against its two
#     floors, rows marked "(x64)";
#   - then the action on a loaded module beside both floors, size by size, for each build;
#   - what users pay, end to end under msiexec, for each build (scripts/bench-msiexec.sh): one
#     more DLLn action in a package with start-up and clean-up, against one more hand-written
#     custom action doing the same work (a property read, lstrlenA, a property set); the same
#     DLLn in descriptions of 1,000 sections and of 1 MB, against the 40-section one; and an
#     installation of 1,100 actions.
# Ratios are ours / reference (below 1: ours is cheaper), each measured within one run.
#   scripts/bench.sh [--double-byte] [--quick] [--breakdown]
#     --double-byte  native INI rows: the double-byte parse only
#     --quick        fewer and shorter timing runs under Wine (5 rounds under msiexec, else 9)
#     --breakdown    also print where the time of an action and a start-up goes (# lines)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

native_args=()
wine_args=()
msiexec_rounds=9
for arg in "$@"; do
  case "$arg" in
    --double-byte) native_args+=("$arg") ;;
    --quick) wine_args+=("$arg"); msiexec_rounds=5 ;;
    --breakdown) wine_args+=("$arg") ;;
    *) echo "usage: scripts/bench.sh [--double-byte] [--quick] [--breakdown]" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/native --target ini_bench hostile_bench >/dev/null
native_out="$(build/native/native/bench/ini_bench "${native_args[@]}")"
# Hostile sizes (native): a table of its own, printed last.
hostile_out="$(build/native/native/bench/hostile_bench)"

# The Windows benchmark program with its module and generated packages, in a build folder
# of its own that holds nothing else.
ZELK_BUILD_DIR=build/bench ZELK_CMAKE_ARGS='-DZELK_TEST_DIRS=bench' \
  bash scripts/build-windows.sh --target zelk_bench zelk_bench_msiexec >/dev/null
wine_out="$(build/bench/wine-run.sh build/bench/tests/zelk_bench.exe "${wine_args[@]}")"

# The same program built for x64, in a folder of its own: the action rows only, marked.
ZELK_ARCH=x64 ZELK_BUILD_DIR=build/bench64 ZELK_CMAKE_ARGS='-DZELK_TEST_DIRS=bench' \
  bash scripts/build-windows.sh --target zelk_bench zelk_bench_msiexec >/dev/null
wine64_out="$(build/bench64/wine-run.sh build/bench64/tests/zelk_bench.exe "${wine_args[@]}" action |
  awk -F'|' -v OFS='|' '$1 == "row" { $2 = $2 " (x64)" } /^# [^ ]/ { sub(/^# /, "# x64: ") } { print }')"

# The native program prints its own tables; their rows become rows of the one table.
native_rows="$(printf '%s\n' "$native_out" | awk '
  /^Double-byte parse/ { part = "dbcs"; next }
  /^Description files/ { part = "desc"; next }
  /^LF-only description files/ { part = "lf"; next }
  part == "lf" && $1 ~ /^[0-9]+$/ && NF == 3 { lf[++lfRows] = $3; lfSections[lfRows] = $1 }
  part == "dbcs" && $2 == "MB" { parse[$1] = $4; full[$1] = $7; cold[$1] = $9 }
  part == "desc" && $1 ~ /^[0-9]+$/ && NF == 8 {
    printf "row|INI load + every lookup (native)|%s|%s|%s|%.2f|us|vs inih + std::map; ours %s MB/s, inih %s MB/s; target <= 1\n",
           $1, $4, $5, $4 / $5, $6, $7 }
  END { if (parse["1"] != "" && parse["10"] != "")
          printf "row|INI double-byte parse, 10 MB vs 1 MB (native)|-|%s|%s|%.2f|ms|linear: about 10\n",
                 parse["10"], parse["1"], parse["10"] / parse["1"]
        if (full["1"] != "" && full["10"] != "")
          printf "row|INI double-byte load+lookups 10/1 MB (native)|-|%s|%s|%.2f|ms|every section parsed; linear: about 10\n",
                 full["10"], full["1"], full["10"] / full["1"]
        if (cold["1"] != "" && cold["10"] != "")
          printf "row|INI double-byte cold load 10/1 MB (native)|-|%s|%s|%.2f|ms|caches flushed first; linear: about 10\n",
                 cold["10"], cold["1"], cold["10"] / cold["1"]
        if (lfRows == 2)
          printf "row|INI LF-only lines, %s vs %s sections (native)|-|%s|%s|%.2f|ms|load + a lookup in every section; linear: about 4\n",
                 lfSections[2], lfSections[1], lf[2], lf[1], lf[2] / lf[1] }')"
if [ -z "$native_rows" ]; then
  echo "(the native INI benchmark printed no rows this script knows; its output follows)"
  printf '%s\n' "$native_out"
fi

# End to end under msiexec, one width after the other (each pair of packages interleaved
# within its rounds).
msiexec_out="$(bash scripts/bench-msiexec.sh build/bench 32-bit "$msiexec_rounds"
               bash scripts/bench-msiexec.sh build/bench64 x64 "$msiexec_rounds")"

printf '%s\n%s\n%s\n' "$wine_out" "$wine64_out" "$msiexec_out" | grep '^#' || true
# Timings move with the load of a shared machine: the load while the Wine part ran.
echo "machine load after the Wine benchmarks (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
printf '%s\n%s\n%s\n' "$native_rows" "$wine_out" "$wine64_out" | awk -F'|' '
  BEGIN { printf "%-46s %8s %12s %12s %7s %-4s %s\n", "measurement", "sections", "ours", "reference", "ratio", "unit", "reference / target"
          printf "%-46s %8s %12s %12s %7s %-4s %s\n", "-----------", "--------", "----", "---------", "-----", "----", "------------------" }
  $1 == "row" { printf "%-46s %8s %12s %12s %7s %-4s %s\n", $2, $3, $4, $5, $6, $7, $8 }'

# One action whose Local module is loaded already (kernel32.dll lstrlenA) beside both floors:
# the staged file read + LoadLibraryA + GetProcAddress + call + FreeLibrary of a module of its
# own, and the staged file read + GetModuleHandleA + GetProcAddress + call. The ratio is the
# action over the second floor, measured in turns with it.
{ printf '%s\n' "$wine_out" | sed 's/^floors|/floors|32-bit|/'
  printf '%s\n' "$wine64_out" | sed 's/^floors|/floors|x64|/'; } | awk -F'|' '
  $1 == "floors" { rows[++n] = $0 }
  END {
    if (n == 0) exit
    printf "\none action (module loaded already) against its floors, us; target: ratio <= 2\n"
    printf "%-7s %8s %12s %16s %16s %8s\n", "build", "sections", "action", "floor: own", "floor: loaded", "ratio"
    for (i = 1; i <= n; ++i) {
      split(rows[i], f, "|")
      printf "%-7s %8s %12s %16s %16s %8s\n", f[2], f[3], f[4], f[5], f[6], f[7]
    }
  }'

printf '%s\n' "$msiexec_out" | awk -F'|' '
  $1 == "msiexec" { rows[++n] = $0 }
  END {
    if (n == 0) exit
    printf "\nwhat users pay under msiexec: one more action, ms over the rounds, against a reference in the same\n"
    printf "rounds: one more hand-written custom action (40 sections, 1100 actions; target: ratio <= 1.35), or one\n"
    printf "more DLLn of the 40-section description (1000 sections, 1 MB; target: ratio <= 1.1)\n"
    printf "%-7s %-14s %7s %9s %9s %9s %10s %8s %8s %8s\n", "build", "comparison", "rounds", "median", "min", "max",
           "reference", "ratio", "min", "max"
    for (i = 1; i <= n; ++i) {
      split(rows[i], f, "|")
      if (f[4] == "failed") printf "%-7s %-14s failed: %s\n", f[2], f[3], f[5]
      else printf "%-7s %-14s %7s %9s %9s %9s %10s %8s %8s %8s\n", f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]
    }
  }'

printf '\nhostile sizes (native: the PE reader and the checks of zelk-check): linear rows grow about 2x and 4x; a bound stays flat\n%s\n' "$hostile_out"
