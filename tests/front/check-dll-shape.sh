#!/usr/bin/env bash
# What an installer sees of Zelk.dll (or Zelk64.dll) from outside: a 32-bit (x64) DLL that
# imports only system DLLs, exports ZelkStartup @1, ZelkCleanup @2 and DLL0 .. DLL1000
# @3 .. @1003 by their plain names and nothing else, and carries its message texts.
# Usage: check-dll-shape.sh DLL [x86|x64]
set -euo pipefail
dll="$1"
arch="${2:-x86}"
fail() { echo "FAIL: $*"; exit 1; }
case "$arch" in
  x86) objdump=i686-w64-mingw32-objdump; format=pei-i386; magic=010b; kind="PE32 i386" ;;
  x64) objdump=x86_64-w64-mingw32-objdump; format=pei-x86-64; magic=020b; kind="PE32+ x86-64" ;;
  *) fail "unknown architecture $arch" ;;
esac
dump="$("$objdump" -p "$dll")"

grep -q "file format $format\$" <<<"$dump" || fail "not a $kind image"
grep -qE "Magic[[:space:]]+$magic" <<<"$dump" || fail "not $kind"
echo "image: $kind"

imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' ')"
for name in $imports; do
  case "$name" in
    ADVAPI32.DLL|KERNEL32.DLL|MSI.DLL|MSVCRT.DLL|USER32.DLL) ;;
    *) fail "imports $name" ;;
  esac
done
echo "imports: $imports"

grep -qE 'Ordinal Base[[:space:]]+1$' <<<"$dump" || fail "ordinal base is not 1"
# The name table lists "[ordinal - base] name".
actual="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] \(.*\)$/\2 \1/p' | sort)"
expected="$( { echo "ZelkStartup 0"; echo "ZelkCleanup 1"; for n in $(seq 0 1000); do echo "DLL$n $((n + 2))"; done; } | sort)"
[ "$actual" = "$expected" ] || fail "exports differ: $(diff <(echo "$expected") <(echo "$actual") | head -5)"
echo "exports: $(wc -l <<<"$actual") by name, ordinals 1 .. 1003"

python3 - "$dll" <<'PY' || fail "message texts missing"
import sys
data = open(sys.argv[1], 'rb').read()
texts = ["Failed to extract file '%s' from the binary table.", "Unknown source '%s'.",
         "The DLL being called encountered a problem. %s", "Varnel DLL Custom Action",
         "Can not find the location of the file under file key '%s', make sure the file is installed already."]
missing = [t for t in texts if t.encode('utf-16-le') not in data]
sys.exit(1 if missing else 0)
PY
echo "message texts: present"
