#!/usr/bin/env bash
# Runs the commands that README.md and docs/*.md give in their sh code blocks, as written,
# against the trees that scripts/test.sh has built (build/windows, build/windows64 and the
# native build/native; ZELK_NATIVE_TREE names another native tree, e.g. build/native-tools of
# scripts/demo.sh). Every command line of those blocks is either run here or named below as
# run elsewhere: a line that is neither fails the run, so that no command goes untested.
#
# Run here (a failing command, or output that differs from what its comment says, fails):
#   zelk-check ...            each line, by the Linux zelk-check and by zelk-check.exe of both
#                             widths, in a folder holding the example package, its Dll_.ini and
#                             build/greeter.dll; every line must exit 0 (the example checks clean),
#                             --format=json must print JSON, --version what its comment says
#   zelk-run --version        zelk-run.exe of both widths, against its comment
#   wine build/windows/zelk-run.exe ...   from the source folder, in the 32-bit tree's prefix;
#                             exit 0, and the example's DLL0 must write SUM = FIRST + 2
#   wixl ...                  in a package folder beside a release-like folder of the name the
#                             line gives (which must carry the project's version); the package
#                             must then pass zelk-check --werror
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]   as "bash scripts/fuzz.sh 1": every target
#                             of the native tree for a second; exit 0 and its closing line
#   bash scripts/fuzz.sh --actions [CASES] [SEED]  as "--actions 40 1": 40 whole actions from
#                             seed 1 under Wine; exit 0 and GoogleTest's PASSED line
#   bash scripts/demo.sh [x86]  the main job, on the trees built already; exit 0, and for each
#                             width it names, its closing lines: SUM = 42 written back
# Run elsewhere (too long for the test run, or the run itself):
#   bash scripts/test.sh      the test run (CI), which runs this script
#   bash scripts/release.sh   by tests/release/reproducible.sh in the test run (once, the second
#                             build being the test run's trees) and by hand (twice)
#   bash scripts/sign.sh ...  tests/release/signing.sh, in the test run, on that release archive
#   bash tests/release/guide.sh ...   in the test run, on that release archive
#   bash tests/release/reproducible.sh   as written (two whole release builds) before a
#                             release, by hand; its --trees form runs in the test run
#   bash scripts/bench.sh [--breakdown]  by hand; the test run builds the benchmark programs
#   zelk-run PACKAGE.msi DLLn [--deferred] [NAME=VALUE ...]   the synopsis: tests/run/ZelkRunTest.cpp
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

x86=build/windows
x64=build/windows64
native="${ZELK_NATIVE_TREE:-build/native}"
version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)"
for tool in "$x86/zelk-check.exe" "$x86/zelk-run.exe" "$x64/zelk-check.exe" "$x64/zelk-run.exe" \
            "$native/zelk-check" "$x86/fixtures/example/example.msi" "$x64/fixtures/example64/greeter.dll"; do
  [ -f "$tool" ] || { echo "readme commands: $tool is missing: build the trees first (scripts/test.sh)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-readme.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
ran=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The example package's folder, as the zelk-check lines name its files.
check_dir="$work/check"
mkdir -p "$check_dir/build"
cp "$x86/fixtures/example/example.msi" examples/Dll_.ini "$check_dir/"
cp "$x86/fixtures/example/greeter.dll" "$check_dir/build/"

# Runs one tool on the words of a line in a folder; output in $work/out, status in $status.
run_in() {
  local dir="$1"; shift
  status=0
  (cd "$dir" && "$@") </dev/null >"$work/out" 2>&1 || status=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
}

# --version lines: "# NAME VERSION (x86), or (x64)"; the build of each width must print its own.
check_version() {
  local label="$1" width="$2" comment="$3"
  local said expected
  said="$(head -n 1 "$work/out.txt")"
  expected="$(sed -n 's/^\([a-z-]* [0-9.]*\) (x86).*/\1/p' <<<"$comment") ($width)"
  [[ "$comment" == *"($width)"* ]] || fail "$label: the comment '$comment' names no ($width) build"
  [ "$said" = "$expected" ] || fail "$label: printed '$said', the README says '$expected'"
  [ "$said" = "${said%% *} $version ($width)" ] || fail "$label: printed '$said', the project is version $version"
}

run_zelk_check() {
  local line="$1" comment="$2" args=("${@:3}") label tool width
  # "> FILE" sends the output to a file: here it is kept in out.txt, as every run's is.
  local count=${#args[@]}
  if [ "$count" -ge 2 ] && [ "${args[count-2]}" = ">" ]; then args=("${args[@]:0:count-2}"); fi
  for tool in "native:$native/zelk-check" "x86:$root/$x86/wine-run.sh $root/$x86/zelk-check.exe" \
              "x64:$root/$x64/wine-run.sh $root/$x64/zelk-check.exe"; do
    width="${tool%%:*}"
    label="$width: $line"
    local words
    read -ra words <<<"${tool#*:}"
    [ "$width" = native ] && words=("$root/${words[0]}")
    run_in "$check_dir" "${words[@]}" "${args[@]}"
    if [ "$status" != 0 ]; then
      fail "$label: exit status $status"; sed 's/^/  /' "$work/out.txt"; continue
    fi
    case " ${args[*]} " in
      *" --version "*)
        if [ "$width" = native ]; then
          # The Linux build names the width it was built for.
          local machine; machine="$(sed -n 's/.*(\(x86\|x64\))$/\1/p' "$work/out.txt")"
          check_version "$label" "${machine:-?}" "$comment"
        else
          check_version "$label" "$width" "$comment"
        fi ;;
      *" --format=json "*)
        python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$work/out.txt" ||
          fail "$label: the output is no JSON" ;;
      *" --format=sarif "*)
        python3 -c 'import json, sys; log = json.load(open(sys.argv[1])); sys.exit(log.get("version") != "2.1.0")' \
          "$work/out.txt" || fail "$label: the output is no SARIF 2.1.0 log" ;;
    esac
  done
}

run_zelk_run_version() {
  local line="$1" comment="$2" width tree
  for width in x86 x64; do
    [ "$width" = x86 ] && tree="$x86" || tree="$x64"
    run_in "$root" "$tree/wine-run.sh" "$tree/zelk-run.exe" "${@:3}"
    [ "$status" = 0 ] || { fail "$width: $line: exit status $status"; continue; }
    check_version "$width: $line" "$width" "$comment"
  done
}

# wine build/windows/zelk-run.exe PACKAGE DLL0 FIRST=n: the example's DLL0 adds 2.
run_wine_line() {
  local line="$1"; shift
  [ "$1" = wine ] || { fail "$line: not a wine line"; return; }
  run_in "$root" "$x86/wine-run.sh" "${@:2}"
  if [ "$status" != 0 ]; then
    fail "$line: exit status $status"; sed 's/^/  /' "$work/out.txt"; return
  fi
  grep -q '^zelk-run: opened ' "$work/out.txt" || fail "$line: no 'zelk-run: opened' line"
  local first
  first="$(printf '%s\n' "$@" | sed -n 's/^FIRST=//p')"
  if [ -n "$first" ] && [ "$3" != "${3%example.msi}" ] && [ "$4" = DLL0 ]; then
    grep -qx "SUM=$((first + 2))" "$work/out.txt" ||
      { fail "$line: no SUM=$((first + 2)) line"; sed 's/^/  /' "$work/out.txt"; }
  fi
}

# wixl lines: the package folder holds pkg.wxs, Dll_.ini and greeter.dll of the line's width,
# the release folder Zelk.dll, Zelk64.dll and zelk.wxi.
run_wixl() {
  local line="$1"; shift
  local args=("$@") release="" output="" arch=x86 i
  for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
      -I) release="${args[i + 1]}" ;;
      -o) output="${args[i + 1]}" ;;
      -a) arch="${args[i + 1]}" ;;
    esac
  done
  [ "$release" = "../zelk-$version" ] || fail "$line: -I names '$release', not the release folder ../zelk-$version beside the package's folder"
  local base="$work/wixl-$arch"
  mkdir -p "$base/zelk-$version" "$base/pkg"
  cp "$x86/Zelk.dll" "$x64/Zelk64.dll" wix/zelk.wxi "$base/zelk-$version/"
  cp examples/example.wxs "$base/pkg/pkg.wxs"
  cp examples/Dll_.ini "$base/pkg/"
  if [ "$arch" = x64 ]; then cp "$x64/fixtures/example64/greeter.dll" "$base/pkg/"
  else cp "$x86/fixtures/example/greeter.dll" "$base/pkg/"; fi
  run_in "$base/pkg" "${args[@]}"
  if [ "$status" != 0 ]; then
    fail "$line: exit status $status"; sed 's/^/  /' "$work/out.txt"; return
  fi
  run_in "$base/pkg" "$root/$native/zelk-check" --werror "$output"
  [ "$status" = 0 ] || { fail "$line: the package it built does not check clean"; sed 's/^/  /' "$work/out.txt"; }
}

# bash scripts/demo.sh [x86|x64]: both widths, or the one given, each ending with the properties
# its example package wrote back.
run_demo_line() {
  local line="$1" width widths
  run_in "$root" "${@:2}"
  [ "$status" = 0 ] || { fail "$line: exit status $status"; tail -20 "$work/out.txt" | sed 's/^/  /'; return; }
  widths="${4:-x86 x64}"
  for width in $widths; do
    sed -n "/^== $width: properties the actions wrote back/,/^\$/p" "$work/out.txt" | grep -qE '^  SUM += 42$' ||
      fail "$line: no '$width: properties' block with SUM = 42"
  done
  [ -n "${4:-}" ] && grep -q "^== $([ "$4" = x86 ] && echo x64 || echo x86): " "$work/out.txt" &&
    fail "$line: it ran the other width too"
  return 0
}

# bash scripts/fuzz.sh lines, with short runs in place of the placeholders.
run_fuzz_line() {
  local line="$1"
  case "$line" in
    "bash scripts/fuzz.sh [SECONDS] [TARGET ...]")
      run_in "$root" bash scripts/fuzz.sh 1
      [ "$status" = 0 ] || { fail "$line (as 'fuzz.sh 1'): exit status $status"; tail -20 "$work/out.txt" | sed 's/^/  /'; return; }
      grep -qx '== every target ran 1 s without a failure' "$work/out.txt" || fail "$line: no closing line" ;;
    "bash scripts/fuzz.sh --actions [CASES] [SEED]")
      run_in "$root" bash scripts/fuzz.sh --actions 40 1
      [ "$status" = 0 ] || { fail "$line (as '--actions 40 1'): exit status $status"; tail -20 "$work/out.txt" | sed 's/^/  /'; return; }
      grep -q '^\[  PASSED  \] ' "$work/out.txt" || fail "$line: no PASSED line" ;;
    *) fail "$line: a fuzz.sh line this script does not know how to run" ;;
  esac
}

# Lines that other tests or scripts run (see the header).
elsewhere='^(bash scripts/test\.sh|bash scripts/release\.sh|bash scripts/sign\.sh .*|bash tests/release/guide\.sh .*|bash tests/release/reproducible\.sh|bash scripts/bench\.sh( --breakdown)?|zelk-run PACKAGE\.msi DLLn \[--deferred\] \[NAME=VALUE \.\.\.\])$'

# Every line of every sh block: "file:line<TAB>command<TAB>comment".
blocks="$(awk -v OFS='\t' '
  /^```/ { if (inside) inside = 0; else if ($0 ~ /^```(sh|bash|shell)$/) inside = 1; next }
  inside {
    line = $0; comment = ""
    hash = index(line, "#")
    if (hash) { comment = substr(line, hash + 2); line = substr(line, 1, hash - 1) }
    gsub(/^[ \t]+|[ \t]+$/, "", line)
    if (line != "") print FILENAME ":" FNR, line, comment
  }' README.md docs/*.md)"
[ -n "$blocks" ] || { echo "readme commands: no sh blocks found" >&2; exit 2; }

while IFS=$'\t' read -r where line comment; do
  read -ra words <<<"$line"
  if [[ "$line" =~ $elsewhere ]]; then
    echo "elsewhere: $line"
    continue
  fi
  ran=$((ran + 1))
  case "${words[0]}" in
    zelk-check) run_zelk_check "$line" "$comment" "${words[@]:1}" ;;
    zelk-run)
      if [ "${words[*]:1}" = --version ]; then run_zelk_run_version "$line" "$comment" "${words[@]:1}"
      else fail "$where: $line: a zelk-run line this script does not know how to run"; fi ;;
    wine) run_wine_line "$line" "${words[@]}" ;;
    wixl) run_wixl "$line" "${words[@]}" ;;
    bash)
      if [ "${words[1]}" = scripts/fuzz.sh ]; then run_fuzz_line "$line"
      elif [ "${words[1]}" = scripts/demo.sh ]; then run_demo_line "$line" "${words[@]}"
      else fail "$where: $line: neither run here nor named as run elsewhere (tests/readme/commands.sh)"; fi ;;
    *) fail "$where: $line: neither run here nor named as run elsewhere (tests/readme/commands.sh)" ;;
  esac
  echo "ran: $line"
done <<<"$blocks"

if [ "$failures" != 0 ]; then
  echo "readme commands: $failures failed ($ran lines run)"
  exit 1
fi
echo "readme commands: $ran lines run, all passed"
