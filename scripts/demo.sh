#!/usr/bin/env bash
# The main job: builds Zelk.dll and Zelk64.dll with the example package of examples/ in both
# variants, checks each package with zelk-check (it must check clean), installs it with Wine's
# msiexec and prints what each action did and the properties it wrote back. It builds the tools
# too, zelk-run.exe and zelk-check.exe of each width and the Linux zelk-check, and ends with
# where each one landed.
#   scripts/demo.sh [x86|x64|both]   (default: both)
#     x86  example.msi: Zelk.dll and the 32-bit greeter.dll, in the 32-bit prefix of build/windows
#     x64  example64.msi (wixl -a x64): Zelk64.dll and the 64-bit greeter.dll, in the 64-bit
#          prefix of build/windows64
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

case "${1:-both}" in
  x86|x64) architectures=("$1") ;;
  both) architectures=(x86 x64) ;;
  *) echo "usage: scripts/demo.sh [x86|x64|both]" >&2; exit 2 ;;
esac

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

# Installs the example package of one architecture and prints its story; msiexec's exit
# status goes to installer_status (a failing build or check ends the script).
demo() {
  local arch="$1" tree dll name product prefix
  case "$arch" in
    x86) tree=build/windows; dll=Zelk.dll; name=example; prefix="the 32-bit prefix"
         product="{3F2C1A7E-9B64-4D0A-8E51-6C2D7B9A0E01}" ;;
    x64) tree=build/windows64; dll=Zelk64.dll; name=example64; prefix="the 64-bit prefix"
         product="{3F2C1A7E-9B64-4D0A-8E51-6C2D7B9A6401}" ;;
  esac
  local wine_run="$root/$tree/wine-run.sh"
  local fixtures="$root/$tree/fixtures/$name"
  local out="$root/build/example/$arch"

  echo "== $arch: building $dll, zelk-check, zelk-run and $name.msi (in $tree)"
  ZELK_ARCH="$arch" bash scripts/build-windows.sh --target Zelk zelk-check zelk-run example_package >/dev/null
  tools+=("$tree/zelk-check.exe" "$tree/zelk-run.exe")
  rm -rf "$out"
  mkdir -p "$out"

  # The example must check clean: a warning stops the demo too.
  echo "== $arch: checking $name.msi (zelk-check --werror $name.msi)"
  if ! (cd "$fixtures" && "$wine_run" "$root/$tree/zelk-check.exe" --werror "$name.msi"); then
    echo "zelk-check: $name.msi does not check clean; not installing it" >&2
    exit 1
  fi

  local package="Z:${fixtures//\//\\}\\$name.msi"
  local log="Z:${out//\//\\}\\install.log"
  # A product stays installed in the prefix: remove what an earlier run left.
  "$wine_run" msiexec /x "$product" /qn >/dev/null 2>&1 || true

  echo "== $arch: installing $name.msi in $prefix (msiexec /i $name.msi /qn)"
  local status=0
  "$wine_run" msiexec /i "$package" /qn /l*v "$log" "USERNAME=$(id -un)" || status=$?
  # Wine hands back the low 8 bits of the installer's code: 67 is 1603.
  case "$status" in
    0) echo "msiexec: success" ;;
    67) echo "msiexec: 1603, the installation failed" ;;
    *) echo "msiexec: exit status $status" ;;
  esac

  echo
  echo "== $arch: what each action did (Zelk's lines in the installer log)"
  tr -d '\r' <"$out/install.log" | grep -E '^(ZelkStartup|ZelkCleanup|DLL[0-9]+): ' || true

  echo
  echo "== $arch: properties the actions wrote back"
  local property value
  for property in FIRST SUM USERNAME GREETING COUNTER; do
    value="$(tr -d '\r' <"$out/install.log" | sed -n "s/^Property(S): $property = //p" | tail -n 1)"
    printf '  %-9s = %s\n' "$property" "$value"
  done
  echo "  (SUM = FIRST + 2; GREETING from USERNAME; COUNTER was 21 before DLL2 doubled it)"
  echo

  "$wine_run" msiexec /x "$product" /qn >/dev/null 2>&1 || true
  installer_status="$status"
}

# The Linux zelk-check, built as a release builds it (no sanitizers, no tests), in a tree of
# its own: build/native is the sanitized test tree of scripts/test.sh.
native_tools() {
  echo "== native: building the Linux zelk-check (in build/native-tools)"
  local compilers=()
  if command -v clang++ >/dev/null; then
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S . -B build/native-tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELK_NATIVE_TOOLS_ONLY=ON \
    "${compilers[@]}" >/dev/null
  cmake --build build/native-tools --target zelk-check >/dev/null
  tools+=(build/native-tools/zelk-check)
  echo
}

tools=()
native_tools
result=0
for arch in "${architectures[@]}"; do
  demo "$arch"
  [ "$installer_status" = 0 ] || result="$installer_status"
done

echo "== the tools (run zelk-check on a package before it ships, zelk-run to rerun one action)"
for tool in "${tools[@]}"; do
  [ -f "$tool" ] || { echo "demo: $tool was not built" >&2; exit 1; }
  echo "  $root/$tool"
done
exit "$result"
