#!/usr/bin/env bash
# A package's CI step, as an author runs it on a Debian or Ubuntu machine: builds the
# example package of this folder's parent with Zelk from a release archive, checks it with
# zelk-check --werror (and writes OUT/zelk.sarif for a code-scanning page), and with
# ZELK_CI_INSTALL=1 installs it under Wine.
#   ZELK=path/to/zelk-VERSION [ZELK_CI_ARCH=x86|x64] [ZELK_CI_INSTALL=1] bash build-package.sh [OUT]
# ZELK_CI_ARCH: x86 (default) builds example.msi with Zelk.dll and installs it in a 32-bit
# Wine prefix; x64 builds example64.msi (wixl -a x64) with Zelk64.dll, for a 64-bit prefix.
# Needs wixl and msitools, libmsi0 for the Linux zelk-check, g++-mingw-w64-i686-win32 (or
# g++-mingw-w64-x86-64-win32 for x64) for the example's own module (module/Greeter.cpp says
# why the win32 thread variant), and wine (wine32 for
# x86, wine64 for x64) for the installation. The prefix is WINEPREFIX, or OUT/wineprefix.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zelk="$(cd "${ZELK:?ZELK must name the unpacked release folder}" && pwd)"
out="$(mkdir -p "${1:-package}" && cd "${1:-package}" && pwd)"
arch="${ZELK_CI_ARCH:-x86}"
case "$arch" in
  x86) compiler=i686-w64-mingw32-g++-win32; wixl_arch=(); package=example.msi; winearch=win32 ;;
  x64) compiler=x86_64-w64-mingw32-g++-win32; wixl_arch=(-a x64 -D ZelkArch=x64); package=example64.msi; winearch=win64 ;;
  *) echo "ZELK_CI_ARCH must be x86 or x64" >&2; exit 2 ;;
esac

# The package's files: its .wxs, its description file, its module.
cp "$here/../example.wxs" "$here/../Dll_.ini" "$out/"
"$compiler" -O2 -shared -static -static-libgcc -static-libstdc++ -Wl,--kill-at \
  -o "$out/greeter.dll" "$here/../module/Greeter.cpp"

# zelk.wxi from the release; ZelkDir and ZelkIni relative to the .wxs, as wixl wants them.
zelk_dir="$(realpath --relative-to="$out" "$zelk")"
(cd "$out" && wixl "${wixl_arch[@]}" -I "$zelk" -D ZelkDir="$zelk_dir" -D ZelkIni=Dll_.ini -o "$package" example.wxs)
echo "built $out/$package"

# A SARIF log for the CI service's code-scanning page: the findings on the lines of this
# checkout's Dll_.ini (named from the checkout's root, the folder the job runs in). Written
# first, so that the page gets it also when the check below fails the job.
"$zelk/tools/linux-x86_64/zelk-check" --format=sarif --source-root "${GITHUB_WORKSPACE:-$PWD}" \
  --ini "$here/../Dll_.ini" "$out/$package" >"$out/zelk.sarif" || true
"$zelk/tools/linux-x86_64/zelk-check" --werror "$out/$package"

if [ "${ZELK_CI_INSTALL:-0}" = 1 ]; then
  export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}" WINEARCH="$winearch" WINEDEBUG=-all
  (cd "$out" && wine msiexec /i "$package" /qn /l*v install.log) || { echo "installation failed" >&2; exit 1; }
  grep -a "ZelkStartup: Zelk " "$out/install.log" | tr -d '\r'
  if grep -a -E "^DLL[0-9]+: result [1-9]" "$out/install.log"; then
    echo "an action failed (install.log)" >&2
    exit 1
  fi
  (cd "$out" && wine msiexec /x "$package" /qn) || echo "the removal failed" >&2
  wineserver -w
fi
