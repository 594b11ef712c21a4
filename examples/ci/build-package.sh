#!/usr/bin/env bash
# A package's CI step, as an author runs it on a Debian or Ubuntu machine: builds the
# example package of this folder's parent with Zelk from a release archive, checks it with
# zelk-check --werror, and with ZELK_CI_INSTALL=1 installs it under Wine.
#   ZELK=path/to/zelk-VERSION [ZELK_CI_INSTALL=1] bash build-package.sh [OUT]
# Needs wixl and msitools, libmsi0 for the Linux zelk-check, g++-mingw-w64-i686 for the
# example's own module, and wine for the installation.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zelk="$(cd "${ZELK:?ZELK must name the unpacked release folder}" && pwd)"
out="$(mkdir -p "${1:-package}" && cd "${1:-package}" && pwd)"

# The package's files: its .wxs, its description file, its module.
cp "$here/../example.wxs" "$here/../Dll_.ini" "$out/"
i686-w64-mingw32-g++ -O2 -shared -static -static-libgcc -static-libstdc++ -Wl,--kill-at \
  -o "$out/greeter.dll" "$here/../module/Greeter.cpp"

# zelk.wxi from the release; ZelkDir and ZelkIni relative to the .wxs, as wixl wants them.
zelk_dir="$(realpath --relative-to="$out" "$zelk")"
(cd "$out" && wixl -I "$zelk" -D ZelkDir="$zelk_dir" -D ZelkIni=Dll_.ini -o example.msi example.wxs)
echo "built $out/example.msi"

"$zelk/tools/linux-x86_64/zelk-check" --werror "$out/example.msi"

if [ "${ZELK_CI_INSTALL:-0}" = 1 ]; then
  export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}" WINEARCH=win32 WINEDEBUG=-all
  (cd "$out" && wine msiexec /i example.msi /qn /l*v install.log) || { echo "installation failed" >&2; exit 1; }
  grep -a "ZelkStartup: Zelk " "$out/install.log" | tr -d '\r'
  if grep -a -E "^DLL[0-9]+: result [1-9]" "$out/install.log"; then
    echo "an action failed (install.log)" >&2
    exit 1
  fi
  (cd "$out" && wine msiexec /x example.msi /qn) || echo "the removal failed" >&2
  wineserver -w
fi
