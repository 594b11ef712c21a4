#!/usr/bin/env bash
# The release archive as its user takes it: unpacked into a folder that holds nothing of the
# source tree, its README followed as written.
#   - The table of "What is in this archive" names every file of the archive, and every path
#     it names is there.
#   - Every `sh` block runs as a script of its own from the archive's top folder, in a clean
#     environment (nothing of the source tree on PATH or in a variable): `sudo dpkg` and
#     `sudo apt-get` go to stand-ins that require each package named to be installed here;
#     a block that builds the x64 variant (ZelkArch=x64) runs in a fresh 64-bit Wine prefix,
#     every other block in a fresh 32-bit one. A block fails on its first failing command.
#   - Each installation log that a block's `msiexec /i ... /l*v LOG` writes must show Zelk of the
#     project's version and the block's width at start-up, the example's actions writing what
#     they compute, and no failing action; a block that runs zelk-run must print SUM=42.
#   - The log sample (the `text` block) must be lines of the 32-bit installation's log.
#   - The `bat` block (the Windows commands) runs under Wine's cmd, line by line, stopping at
#     the first failing line, in the 32-bit prefix; its installation is checked as above.
#   bash tests/release/guide.sh dist/zelk-VERSION.zip
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: guide.sh zelk-VERSION.zip" >&2; exit 2; }
archive="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-guide.XXXXXX")"
case "$work/" in "$root/"*) echo "guide: the work folder $work lies inside the source tree" >&2; exit 2 ;; esac
prefixes=()
cleanup() {
  for prefix in "${prefixes[@]}"; do
    [ -d "$prefix" ] && { WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; }
  done
  # A prefix's server may still be writing its files for a moment after it was told to end.
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$work" 2>/dev/null && return
    sleep 1
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/unpacked"
unzip -q "$archive" -d "$work/unpacked"
top="$work/unpacked/zelk-$version"
[ -f "$top/README.md" ] || { echo "guide: the archive has no zelk-$version/README.md" >&2; exit 1; }
bash "$root/tests/support/package-stand-ins.sh" "$work/bin" guide
# What the README's own commands may find: the system's programs and the stand-ins.
clean_path="$work/bin:/usr/local/bin:/usr/bin:/bin"

# The README's fenced blocks, one file each: blocks/N.KIND, in order.
mkdir -p "$work/blocks"
python3 - "$top/README.md" "$work/blocks" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for number, match in enumerate(re.finditer(r"^```([a-z]*)\n(.*?)^```$", text, re.M | re.S)):
    kind = match.group(1) or "plain"
    with open("%s/%02d.%s" % (sys.argv[2], number, kind), "w") as f:
        f.write(match.group(2))
PY
ls "$work/blocks"/*.sh >/dev/null 2>&1 || { echo "guide: the README has no sh blocks" >&2; exit 1; }

# The table of what the archive holds: every path in its first column, backticked.
python3 - "$top/README.md" >"$work/listed" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
start = lines.index("## What is in this archive")
rows = []
for line in lines[start + 1:]:
    if line.startswith("## "):
        break
    if line.startswith("| ") and not line.startswith("| Path") and not line.startswith("|---"):
        rows.append(line.split(" | ")[0])
for row in rows:
    for path in re.findall(r"`([^`]+)`", row):
        print(path)
PY
[ -s "$work/listed" ] || fail "the README's table of what the archive holds lists nothing"
while IFS= read -r path; do
  [ -e "$top/$path" ] || fail "the README's table names $path, which the archive does not hold"
done <"$work/listed"
while IFS= read -r file; do
  grep -qxF "$file" "$work/listed" || fail "the archive holds $file, which the README's table does not name"
done < <(cd "$top" && find . -type f -printf '%P\n' | sort)

# Every link of the archive's documents to a heading (FILE#anchor, #anchor) names a heading of
# that document, by the anchors that Markdown renderers give headings.
python3 - "$top" >"$work/anchors" <<'PY'
import os, re, sys
top = sys.argv[1]
def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")
def anchors(path):
    found = set()
    inside = False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            inside = not inside
        elif not inside and re.match(r"#+ ", line):
            found.add(slug(line.lstrip("#")))
    return found
for folder, _, files in os.walk(top):
    for name in files:
        if not name.endswith(".md"):
            continue
        doc = os.path.join(folder, name)
        for target, anchor in re.findall(r"\]\(([^)#\s]*)#([^)\s]+)\)", open(doc, encoding="utf-8").read()):
            path = os.path.normpath(os.path.join(folder, target)) if target else doc
            if not target.startswith(("http:", "https:")) and os.path.exists(path) and anchor not in anchors(path):
                print("%s -> %s#%s" % (os.path.relpath(doc, top), target, anchor))
PY
while IFS= read -r link; do fail "a document links a heading that is not there: $link"; done <"$work/anchors"

# A fresh prefix of each width, made on first use by the README's own wine commands.
prefix_of() { echo "$work/wine-$1"; }
prefixes=("$(prefix_of x86)" "$(prefix_of x64)")

# Runs a script in the clean environment from the archive's top folder, in the prefix of a width.
run_clean() {
  local width="$1" log="$2"; shift 2
  local winearch=win32
  [ "$width" = x64 ] && winearch=win64
  (cd "$top" && env -i PATH="$clean_path" HOME="$work/home" LANG=C.UTF-8 TMPDIR="$work/tmp" \
      WINEPREFIX="$(prefix_of "$width")" WINEARCH="$winearch" WINEDEBUG=-all "$@") </dev/null >"$log" 2>&1
}
mkdir -p "$work/home" "$work/tmp"

# The installation log LOG of a width: Zelk's start-up, the example's actions and their results.
check_installation() {
  local label="$1" width="$2" log="$3"
  [ -f "$log" ] || { fail "$label: no installation log $log"; return; }
  tr -d '\r' <"$log" >"$log.txt"
  grep -qx "ZelkStartup: Zelk $version ($width)" "$log.txt" ||
    fail "$label: the installation did not run Zelk $version ($width)"
  # FIRST (40) + 2; the greeting for the package's USERNAME; the counter (21) doubled; the
  # in-script action.
  grep -qx 'DLL0: property SUM = "42"' "$log.txt" || fail "$label: DLL0 did not write SUM = 42"
  grep -qx 'DLL1: property GREETING = "Hello, package author!"' "$log.txt" || fail "$label: DLL1 did not write the greeting"
  grep -qx 'DLL2: property COUNTER = "42"' "$log.txt" || fail "$label: DLL2 did not write COUNTER = 42"
  grep -qx 'DLL3: result 0' "$log.txt" || fail "$label: the in-script action DLL3 did not succeed"
  local results
  results="$(grep -cE '^(ZelkStartup|DLL[0-9]+): result 0$' "$log.txt" || true)"
  [ "$results" = 5 ] || fail "$label: $results of start-up and the four actions ended with result 0"
  if grep -E '^[A-Za-z0-9]+: (result [1-9]|failed:)' "$log.txt" >&2; then fail "$label: an action failed (above)"; fi
}

sh_blocks=0
installations=0
for block in "$work/blocks"/*.sh; do
  sh_blocks=$((sh_blocks + 1))
  name="$(basename "$block" .sh)"
  width=x86
  grep -q 'ZelkArch=x64' "$block" && width=x64
  echo "== README block $name ($width): $(head -n 1 "$block")"
  if ! run_clean "$width" "$work/block-$name.log" bash -euo pipefail "$block"; then
    tail -n 25 "$work/block-$name.log" >&2
    fail "block $name ($width) failed; its first line: $(head -n 1 "$block")"
    continue
  fi
  if grep -q 'zelk-run' "$block"; then
    tr -d '\r' <"$work/block-$name.log" | grep -qx 'SUM=42' || fail "block $name: zelk-run printed no SUM=42"
  fi
  # msiexec /i PACKAGE ... /l*v LOG: the log lies where the block's commands ran, below the top.
  while IFS= read -r logname; do
    installations=$((installations + 1))
    found="$(cd "$top" && find . -name "$logname" -newer "$block" -printf '%P\n' | head -n 1)"
    [ -n "$found" ] || { fail "block $name: no installation log $logname"; continue; }
    check_installation "block $name" "$width" "$top/$found"
    [ "$width" = x86 ] && x86_log="$top/$found.txt"
    rm -f "$top/$found"
  done < <(sed -n 's|.*msiexec /i [^ ]* .*/l\*v \([^ ]*\).*|\1|p' "$block")
done
[ "$installations" -ge 2 ] || fail "the README's sh blocks install $installations packages, not both widths"

# The log sample: each of its lines is a line of the 32-bit installation's log.
samples=0
for sample in "$work/blocks"/*.text; do
  grep -q '^ZelkStartup: ' "$sample" || continue
  samples=$((samples + 1))
  if [ -z "${x86_log:-}" ]; then fail "no 32-bit installation log to compare the README's log sample with"; break; fi
  while IFS= read -r line; do
    grep -qxF "$line" "$x86_log" || fail "the README's log sample shows '$line', which the installation did not log"
  done <"$sample"
done
[ "$samples" -ge 1 ] || fail "the README has no log sample"

# The Windows commands under Wine's cmd: a batch file that stops at the first failing line.
bat_blocks=0
for block in "$work/blocks"/*.bat; do
  [ -e "$block" ] || continue
  bat_blocks=$((bat_blocks + 1))
  name="$(basename "$block" .bat)"
  echo "== README block $name (Windows, under Wine's cmd): $(head -n 1 "$block")"
  {
    printf '@echo off\r\n'
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      printf '%s\r\nif errorlevel 1 exit /b 1\r\n' "$line"
    done <"$block"
  } >"$top/guide-$name.bat"
  if ! run_clean x86 "$work/block-$name.log" wine cmd /c "guide-$name.bat"; then
    tail -n 25 "$work/block-$name.log" >&2
    fail "the Windows block $name failed"
  fi
  rm -f "$top/guide-$name.bat"
  grep -q 'zelk-run' "$block" && { tr -d '\r' <"$work/block-$name.log" | grep -qx 'SUM=42' || fail "block $name: zelk-run.exe printed no SUM=42"; }
  while IFS= read -r logname; do
    found="$(cd "$top" && find . -name "$logname" -printf '%P\n' | head -n 1)"
    [ -n "$found" ] || { fail "block $name: no installation log $logname"; continue; }
    check_installation "Windows block $name" x86 "$top/$found"
  done < <(tr -d '\r' <"$block" | sed -n 's|.*msiexec /i [^ ]* .*/l\*v \([^ ]*\).*|\1|p')
done
[ "$bat_blocks" -ge 1 ] || fail "the README has no Windows commands"

if [ "$failures" -ne 0 ]; then
  echo "release guide: $failures failure(s)" >&2
  exit 1
fi
echo "release guide: passed ($sh_blocks sh blocks, $installations installations, $bat_blocks Windows block; every file of the archive listed)"
