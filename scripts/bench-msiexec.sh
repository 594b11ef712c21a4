#!/usr/bin/env bash
# What users pay per action, end to end under Wine's msiexec, for one build (scripts/bench.sh
# runs it for both widths). The packages of the build's fixture folder
# (tests/bench/MsiexecFixtures.cmake), installed in turn in each round (the order turns round
# by round), each one uninstalled again, untimed. Each Zelk package of N actions pairs with one
# of the same description and no action:
#   40 sections     one more DLLn, (zelk-40-40 - zelk-0-40) / 40, against one more hand-written
#                   action, (hand-40 - hand-1) / 39
#   1000 sections   one more DLLn in a description of 1,000 sections, against one more DLLn of
#                   the 40-section one in the same round
#   1 MB            the same in a description of about 1 MB
#   1100 actions    one more DLLn of an installation of 1,100, against one more hand-written
#                   action of 1,100
# A comparison whose packages do not all install with every action's work done is reported as
# failed, and its packages are left out of the rounds. Prints a "msiexec|" line per comparison:
#   msiexec|LABEL|ROW|ROUNDS|ms median|ms min|ms max|reference ms median|ratio median|ratio min|ratio max
# (or msiexec|LABEL|ROW|failed|WHY) and "#" lines with every round.
#   scripts/bench-msiexec.sh BUILD_DIR LABEL [ROUNDS]
set -euo pipefail
build="$1"
label="$2"
rounds="${3:-9}"
fixtures="$build/fixtures"
run="$build/wine-run.sh"
rows=("40 sections" "1000 sections" "1 MB" "1100 actions")
declare -A row_packages=(
  ["40 sections"]="bench-zelk-0-40 bench-zelk-40-40 bench-hand-1 bench-hand-40"
  ["1000 sections"]="bench-zelk-0-1000 bench-zelk-40-1000 bench-zelk-0-40 bench-zelk-40-40"
  ["1 MB"]="bench-zelk-0-1mb bench-zelk-40-1mb bench-zelk-0-40 bench-zelk-40-40"
  ["1100 actions"]="bench-zelk-0-1100 bench-zelk-1100-1100 bench-hand-1 bench-hand-1100"
)
# Actions each package schedules, and whose they are.
declare -A actions=([bench-zelk-0-40]=0 [bench-zelk-40-40]=40 [bench-zelk-0-1000]=0 [bench-zelk-40-1000]=40
                    [bench-zelk-0-1mb]=0 [bench-zelk-40-1mb]=40 [bench-zelk-0-1100]=0 [bench-zelk-1100-1100]=1100
                    [bench-hand-1]=1 [bench-hand-40]=40 [bench-hand-1100]=1100)

product_code() {
  msiinfo export "$fixtures/$1.msi" Property | awk -F'\t' '$1 == "ProductCode" { print $2 }' | tr -d '\r'
}
wine_path() { printf 'Z:%s' "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }
now_ms() { date +%s%N | awk '{ printf "%.3f", $1 / 1e6 }'; }

declare -A code
for p in "${!actions[@]}"; do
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
declare -A broken
for p in "${!actions[@]}"; do
  uninstall "$p"
  log="$logs/$p.log"
  if ! install "$p" /l*v "$(wine_path "$log")"; then
    broken[$p]="msiexec /i $p.msi failed"
  elif [[ $p == bench-zelk-* ]]; then
    done_count="$({ grep -aE 'DLL[0-9]+: result 0' "$log" || true; } | wc -l)"
    [ "$done_count" -ge "${actions[$p]}" ] || broken[$p]="$done_count of ${actions[$p]} DLLn actions of $p ended with result 0"
  elif ! grep -aq "BENCH_LEN = 11" "$log"; then
    broken[$p]="$p set no BENCH_LEN of 11"
  fi
  uninstall "$p"
done

# The comparisons whose packages all work, and the packages they time.
declare -A timed
active=()
for row in "${rows[@]}"; do
  why=""
  for p in ${row_packages[$row]}; do [ -n "${broken[$p]:-}" ] && why="${broken[$p]}"; done
  if [ -n "$why" ]; then
    echo "msiexec|$label|$row|failed|$why"
    continue
  fi
  active+=("$row")
  for p in ${row_packages[$row]}; do timed[$p]=1; done
done
packages=("${!timed[@]}")
[ "${#packages[@]}" -gt 0 ] || exit 0

declare -A took
declare -A ours_each ref_each ratio_each
for round in $(seq 1 "$rounds"); do
  # The order turns each round, so that no package always follows the same one.
  count="${#packages[@]}"
  for i in $(seq 0 $((count - 1))); do
    p="${packages[$(((i + round) % count))]}"
    start="$(now_ms)"
    install "$p" || { echo "$label: msiexec /i $p.msi failed in round $round" >&2; exit 1; }
    took[$p]="$(awk -v a="$start" -v b="$(now_ms)" 'BEGIN { printf "%.3f", b - a }')"
    uninstall "$p"
  done
  for row in "${active[@]}"; do
    read -r z0 zn r0 rn <<<"${row_packages[$row]}"
    read -r ours ref ratio < <(awk -v z0="${took[$z0]}" -v zn="${took[$zn]}" -v r0="${took[$r0]}" -v rn="${took[$rn]}" \
        -v nz="${actions[$zn]}" -v mz="${actions[$z0]}" -v nr="${actions[$rn]}" -v mr="${actions[$r0]}" \
        'BEGIN { z = (zn - z0) / (nz - mz); r = (rn - r0) / (nr - mr); printf "%.3f %.3f %.3f\n", z, r, (r > 0 ? z / r : 0) }')
    echo "# $label $row round $round: $z0 ${took[$z0]} ms, $zn ${took[$zn]} ms, $r0 ${took[$r0]} ms, $rn ${took[$rn]} ms:" \
         "one more $ours ms, reference $ref ms, ratio $ratio"
    ours_each[$row]+="$ours "
    ref_each[$row]+="$ref "
    ratio_each[$row]+="$ratio "
  done
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
low() { printf '%s\n' "$@" | sort -g | head -1; }
high() { printf '%s\n' "$@" | sort -g | tail -1; }
for row in "${active[@]}"; do
  # shellcheck disable=SC2086
  echo "msiexec|$label|$row|$rounds|$(median ${ours_each[$row]})|$(low ${ours_each[$row]})|$(high ${ours_each[$row]})|$(median ${ref_each[$row]})|$(median ${ratio_each[$row]})|$(low ${ratio_each[$row]})|$(high ${ratio_each[$row]})"
done
