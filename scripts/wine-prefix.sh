#!/usr/bin/env bash
# Makes the Wine prefix $1 once (of the kind WINEARCH names, 32-bit when unset); parallel
# callers wait for the first one.
set -euo pipefail
prefix="$1"
[ -f "$prefix/.zelk-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.zelk-ready" ] && exit 0
WINEPREFIX="$prefix" WINEARCH="${WINEARCH:-win32}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  wineboot --init >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver --wait >/dev/null 2>&1 || true
touch "$prefix/.zelk-ready"
