#!/usr/bin/env bash
# Long fuzz runs, beyond the test run's short ones: each target of the native build runs as its
# CTest entry does (the same corpus, seeds and limits), but for SECONDS.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]   default: 3600 seconds, every fuzz target
#   bash scripts/fuzz.sh 7200 fuzz_pe_exports     the export reader and return scan, two hours
#
# An input that breaks a target is kept in tests/fuzz/regressions/<target>/, which every test
# run replays; the corpus grows in build/native/native/fuzz/corpus/<target>/.
#
#   bash scripts/fuzz.sh --actions [CASES] [SEED]   whole actions under Wine on generated
#                                                   description files (default 200000 cases,
#                                                   a seed from the clock); a case that fails
#                                                   is printed with its seed and bytes: keep
#                                                   it in tests/robustness/action-regressions/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ "${1:-}" = --actions ]; then
  cases="${2:-200000}"
  seed="${3:-$(date +%s)}"
  if [ "$(id -u)" = 0 ]; then bash scripts/install-deps.sh; fi
  bash scripts/build-windows.sh --target action_fuzz_tests >/dev/null
  echo "== whole actions: $cases cases from seed $seed"
  ZELK_ACTION_FUZZ_CASES="$cases" ZELK_ACTION_FUZZ_SEED="$seed" \
    build/windows/wine-run.sh --gtest build/windows/tests/action_fuzz_tests.exe
  exit
fi

seconds="${1:-3600}"
case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a number, not '$seconds'" >&2; exit 2 ;;
esac
shift || true

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

# The fuzz tests as CTest runs them.
tests="$(mktemp)"
trap 'rm -f "$tests"' EXIT
ctest --test-dir build/native -L '^fuzz$' --show-only=json-v1 >"$tests"
# fuzz_command NAME: that test's command with the run time replaced, NUL-separated; with no
# NAME, every fuzz test's name, one a line.
fuzz_command() {
  python3 - "$tests" "$seconds" "$@" <<'PY'
import json, sys
# A target not built yet has no command: its name is enough until the build below.
tests = {t["name"]: t.get("command", []) for t in json.load(open(sys.argv[1]))["tests"]}
if len(sys.argv) == 3:
    print("\n".join(tests))
    sys.exit(0)
if sys.argv[3] not in tests:
    sys.exit("fuzz.sh: no fuzz target " + sys.argv[3])
command = [("-max_total_time=" + sys.argv[2]) if a.startswith("-max_total_time=") else a for a in tests[sys.argv[3]]]
sys.stdout.write("\0".join(command) + "\0")
PY
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(fuzz_command)
fi
for target in "${targets[@]}"; do
  fuzz_command "$target" >/dev/null
done
cmake --build build/native --target fuzz_seeds "${targets[@]}"
ctest --test-dir build/native -L '^fuzz$' --show-only=json-v1 >"$tests"

for target in "${targets[@]}"; do
  mapfile -d '' -t command < <(fuzz_command "$target")
  echo "== $target: $seconds s"
  "${command[@]}"
done
echo "== every target ran $seconds s without a failure"
