#!/usr/bin/env bash
# The main job: builds Zelk.dll and the example package of examples/, checks the package with
# zelk-check, installs it with Wine's msiexec (in the build's Wine prefix) and prints what each
# action did.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

echo "== Building Zelk.dll and zelk-check"
bash scripts/build-windows.sh --target Zelk zelk-check >/dev/null
wine_run="$root/build/windows/wine-run.sh"

echo "== Building the example package"
out="$root/build/example"
rm -rf "$out"
mkdir -p "$out"
i686-w64-mingw32-g++-posix -O2 -Wall -shared -static -static-libgcc -static-libstdc++ -Wl,--kill-at \
  -o "$out/greeter.dll" examples/module/Greeter.cpp
cp build/windows/Zelk.dll examples/Dll_.ini examples/example.wxs "$out/"
(cd "$out" && wixl -o example.msi example.wxs)

# The example must check clean: a warning stops the demo too.
echo "== Checking example.msi (zelk-check --werror example.msi)"
if ! (cd "$out" && "$wine_run" "$root/build/windows/zelk-check.exe" --werror example.msi); then
  echo "zelk-check: the example package does not check clean; not installing it" >&2
  exit 1
fi

package="Z:${out//\//\\}\\example.msi"
log="Z:${out//\//\\}\\install.log"
product="{3F2C1A7E-9B64-4D0A-8E51-6C2D7B9A0E01}"

# A product stays installed in the prefix: remove what an earlier run left.
"$wine_run" msiexec /x "$product" /qn >/dev/null 2>&1 || true

echo "== Installing example.msi (msiexec /i example.msi /qn)"
status=0
"$wine_run" msiexec /i "$package" /qn /l*v "$log" "USERNAME=$(id -un)" || status=$?
# Wine hands back the low 8 bits of the installer's code: 67 is 1603.
case "$status" in
  0) echo "msiexec: success" ;;
  67) echo "msiexec: 1603, the installation failed" ;;
  *) echo "msiexec: exit status $status" ;;
esac

echo
echo "== What each action did (Zelk's lines in the installer log)"
tr -d '\r' <"$out/install.log" | grep -E '^(ZelkStartup|ZelkCleanup|DLL[0-9]+): ' || true

echo
echo "== Properties the actions wrote back"
for property in FIRST SUM USERNAME GREETING COUNTER; do
  value="$(tr -d '\r' <"$out/install.log" | sed -n "s/^Property(S): $property = //p" | tail -n 1)"
  printf '  %-9s = %s\n' "$property" "$value"
done
echo "  (SUM = FIRST + 2; GREETING from USERNAME; COUNTER was 21 before DLL2 doubled it)"

"$wine_run" msiexec /x "$product" /qn >/dev/null 2>&1 || true
exit "$status"
