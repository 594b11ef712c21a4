#!/usr/bin/env bash
# What users pay per action, end to end under Wine's msiexec, for one build (scripts/bench.sh
# runs it for both widths). Four packages of the build's fixture folder, installed in turn in
# each round (the order turns round by round), each one uninstalled again, untimed:
#   bench-zelk-0 / bench-zelk-20   start-up and clean-up around 0 or 20 DLLn actions
#   bench-hand-1 / bench-hand-20   1 or 20 hand-written custom actions doing the same work
# One more Zelk action costs (zelk-20 - zelk-0) / 20, one more hand-written one
# (hand-20 - hand-1) / 19; each round gives their ratio. Prints a "msiexec|" line:
#   msiexec|LABEL|ROUNDS|zelk ms median|hand ms median|ratio median|ratio min|ratio max
# and "#" lines with every round.
#   scripts/bench-msiexec.sh BUILD_DIR LABEL [ROUNDS]
set -euo pipefail
build="$1"
label="$2"
rounds="${3:-7}"
fixtures="$build/fixtures"
run="$build/wine-run.sh"
packages=(bench-zelk-0 bench-zelk-20 bench-hand-1 bench-hand-20)

product_code() {
  msiinfo export "$fixtures/$1.msi" Property | awk -F'\t' '$1 == "ProductCode" { print $2 }' | tr -d '\r'
}
wine_path() { printf 'Z:%s' "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }
now_ms() { date +%s%N | awk '{ printf "%.3f", $1 / 1e6 }'; }

declare -A code
for p in "${packages[@]}"; do
  [ -f "$fixtures/$p.msi" ] || { echo "no $fixtures/$p.msi: build the target zelk_bench_msiexec" >&2; exit 1; }
  code[$p]="$(product_code "$p")"
done

# Removes what a run installed, whatever it ended with; a package left installed from an
# interrupted run is removed first.
uninstall() { "$run" msiexec /x "${code[$1]}" /qn >/dev/null 2>&1 || true; }
install() { "$run" msiexec /i "$(wine_path "$fixtures/$1.msi")" /qn "$@" >/dev/null 2>&1; }

# Each package once with a log, first: every action must have done its work, or the figures
# would time failures.
logs="$(mktemp -d "${TMPDIR:-/tmp}/zelk-bench-msiexec.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
for p in "${packages[@]}"; do
  uninstall "$p"
  if ! install "$p" /l*v "$(wine_path "$logs/$p.log")"; then
    echo "$label: msiexec /i $p.msi failed; its log: $logs/$p.log" >&2
    trap - EXIT
    exit 1
  fi
  uninstall "$p"
done
for n in $(seq 0 19); do
  if ! grep -aq "DLL$n: result 0" "$logs/bench-zelk-20.log"; then
    echo "$label: DLL$n did not end with result 0 in bench-zelk-20 (log kept: $logs)" >&2
    trap - EXIT
    exit 1
  fi
done
for p in bench-zelk-20 bench-hand-1 bench-hand-20; do
  if ! grep -aq "BENCH_LEN = 11" "$logs/$p.log"; then
    echo "$label: $p set no BENCH_LEN of 11 (log kept: $logs)" >&2
    trap - EXIT
    exit 1
  fi
done

declare -A took
ratios=()
zelk_each=()
hand_each=()
for round in $(seq 1 "$rounds"); do
  # The order turns each round, so that no package always follows the same one.
  order=()
  for i in 0 1 2 3; do order+=("${packages[$(((i + round) % 4))]}"); done
  for p in "${order[@]}"; do
    start="$(now_ms)"
    install "$p" || { echo "$label: msiexec /i $p.msi failed in round $round" >&2; exit 1; }
    took[$p]="$(awk -v a="$start" -v b="$(now_ms)" 'BEGIN { printf "%.3f", b - a }')"
    uninstall "$p"
  done
  read -r zelk hand ratio < <(awk -v z0="${took[bench-zelk-0]}" -v z20="${took[bench-zelk-20]}" \
      -v h1="${took[bench-hand-1]}" -v h20="${took[bench-hand-20]}" \
      'BEGIN { z = (z20 - z0) / 20; h = (h20 - h1) / 19; printf "%.3f %.3f %.3f\n", z, h, (h > 0 ? z / h : 0) }')
  echo "# $label round $round: zelk-0 ${took[bench-zelk-0]} ms, zelk-20 ${took[bench-zelk-20]} ms," \
       "hand-1 ${took[bench-hand-1]} ms, hand-20 ${took[bench-hand-20]} ms: one more Zelk action $zelk ms," \
       "one more hand-written $hand ms, ratio $ratio"
  zelk_each+=("$zelk")
  hand_each+=("$hand")
  ratios+=("$ratio")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
low() { printf '%s\n' "$@" | sort -g | head -1; }
high() { printf '%s\n' "$@" | sort -g | tail -1; }
echo "msiexec|$label|$rounds|$(median "${zelk_each[@]}")|$(median "${hand_each[@]}")|$(median "${ratios[@]}")|$(low "${ratios[@]}")|$(high "${ratios[@]}")"
