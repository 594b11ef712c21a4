#!/usr/bin/env bash
# Zelk.dll and Zelk64.dll side by side: a PE32 i386 and a PE32+ x86-64 image with the same
# ordinal base and the same export names at the same ordinals, so that a package's
# CustomAction rows work with either Binary.
# Usage: compare-dll-exports.sh Zelk.dll Zelk64.dll
set -euo pipefail
fail() { echo "FAIL: $*"; exit 1; }
dump32="$(i686-w64-mingw32-objdump -p "$1")"
dump64="$(x86_64-w64-mingw32-objdump -p "$2")"
grep -qE 'Magic[[:space:]]+010b' <<<"$dump32" || fail "$1 is no PE32 image"
grep -qE 'Magic[[:space:]]+020b' <<<"$dump64" || fail "$2 is no PE32+ image"
grep -q 'file format pei-x86-64$' <<<"$dump64" || fail "$2 is no x86-64 image"
# "ordinal name" pairs: the name table lists "[ordinal - base] name".
exports() {
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] \(.*\)$/\1 \2/p' | sort -n
}
base() { sed -n 's/^Ordinal Base[[:space:]]*//p'; }
[ "$(base <<<"$dump32")" = "$(base <<<"$dump64")" ] || fail "ordinal bases differ"
e32="$(exports <<<"$dump32")"
e64="$(exports <<<"$dump64")"
[ "$(wc -l <<<"$e32")" -eq 1003 ] || fail "$1 has $(wc -l <<<"$e32") exports, not 1003"
[ "$e32" = "$e64" ] || fail "exports differ: $(diff <(echo "$e32") <(echo "$e64") | head -5)"
echo "same 1003 exports at the same ordinals (base $(base <<<"$dump32")): PE32 i386 and PE32+ x86-64"
