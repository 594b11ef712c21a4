#!/usr/bin/env bash
# scripts/sign.sh with a throw-away certificate: every image of the signed archive verifies
# with osslsigncode, one changed byte breaks the signature, the other files are as they were,
# SHA256SUMS verifies; the password shows on no command line and in no output, reaches
# osslsigncode through no regular file, and is in no file of the folders sign.sh writes to,
# neither while it signs nor after it is killed (SIGKILL, which no trap sees) in the middle
# of its loop; a wrong password signs nothing.
#   bash tests/release/signing.sh [ARCHIVE.zip]
# Without an archive, a small one is made of the 32-bit tree's images (build/windows).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-signing-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The folders sign.sh may write to: its temporary folder (one for the killed run), its home,
# its working folder and the archive's folder. What knows the password lives beside them.
mkdir -p "$work/tmp" "$work/tmp-killed" "$work/home" "$work/cwd" "$work/dist"
written=("$work/tmp" "$work/tmp-killed" "$work/home" "$work/cwd" "$work/dist")
if [ $# -ge 1 ]; then
  cp "$1" "$work/dist/"
  archive="$work/dist/$(basename "$1")"
else
  tree="$root/build/windows"
  [ -f "$tree/Zelk.dll" ] || { echo "signing test: no $tree/Zelk.dll (bash scripts/build-windows.sh)" >&2; exit 2; }
  mkdir -p "$work/make/zelk-0.0.0/tools/x86"
  cp "$tree/Zelk.dll" "$root/README.md" "$work/make/zelk-0.0.0/"
  cp "$tree/zelk-run.exe" "$work/make/zelk-0.0.0/tools/x86/"
  (cd "$work/make/zelk-0.0.0" && find . -type f -printf '%P\n' | sort | xargs -d '\n' sha256sum >SHA256SUMS)
  (cd "$work/make" && find zelk-0.0.0 -print | sort | zip -X -q -@ "$work/dist/zelk-0.0.0.zip")
  archive="$work/dist/zelk-0.0.0.zip"
fi
signed="${archive%.zip}-signed.zip"

# A certificate for code signing that lives as long as this test; its password is random.
password="pw-$(openssl rand -hex 12)"
printf '%s' "$password" >"$work/pass"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=Zelk signing test" -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.p12" \
  -passout "file:$work/pass" >/dev/null 2>&1

# osslsigncode behind a stand-in that records every command line it is given and, before it
# signs, where the password comes from (a path, or a descriptor redirected from a file, that
# is a regular file stays on disk) and every file of those folders that holds it. With
# ZELK_TEST_HOLD set, the first call waits there instead of signing, until it is released.
mkdir -p "$work/bin"
real="$(command -v osslsigncode)"
cat >"$work/bin/osslsigncode" <<SHIM
#!/usr/bin/env bash
printf '%s\n' "\$*" >>"$work/command-lines"
previous=
for argument in "\$@"; do
  if [ "\$previous" = -readpass ]; then
    source="\$argument"
    [ "\$source" = - ] && source=/dev/stdin
    [ -f "\$source" ] && printf 'read from the regular file %s\n' "\$argument" >>"$work/password-files"
  fi
  previous="\$argument"
done
grep -rlF -f "$work/pass" $(printf '"%s" ' "${written[@]}") >>"$work/password-files" 2>/dev/null || true
if [ -n "\${ZELK_TEST_HOLD:-}" ]; then
  echo "\$\$ \$PPID" >"\$ZELK_TEST_HOLD.pid"
  for _ in \$(seq 600); do [ -e "\$ZELK_TEST_HOLD.release" ] && exit 1; sleep 0.05; done
  exit 1
fi
exec "$real" "\$@"
SHIM
chmod +x "$work/bin/osslsigncode"
sign() {
  (cd "$work/cwd" && PATH="$work/bin:$PATH" HOME="$work/home" ZELK_SIGN_PKCS12="$work/cert.p12" \
    bash "$root/scripts/sign.sh" "$archive")
}

# A wrong password: it fails, and writes no signed archive.
if TMPDIR="$work/tmp" ZELK_SIGN_PASSWORD="wrong-$password" sign >"$work/wrong.log" 2>&1; then
  fail "a wrong password signed"
fi
[ ! -e "$signed" ] || fail "a wrong password left $signed"

TMPDIR="$work/tmp" ZELK_SIGN_PASSWORD="$password" sign >"$work/sign.log" 2>&1 ||
  { cat "$work/sign.log" >&2; fail "sign.sh failed"; }
[ -f "$signed" ] || { fail "no $signed"; exit 1; }

grep -qF -- "$password" "$work/command-lines" && fail "the password was on osslsigncode's command line"
grep -qF -- "-readpass" "$work/command-lines" || fail "osslsigncode was not told where to read the password"
grep -qF -- "$password" "$work/sign.log" "$work/wrong.log" && fail "the password shows in the output"
[ -z "$(ls -A "$work/tmp")" ] || fail "sign.sh left files in its temporary folder: $(ls -A "$work/tmp")"

# Killed in the middle of its loop, while osslsigncode signs the first image: nothing that
# sign.sh leaves (its trap never runs) holds the password.
hold="$work/hold"
TMPDIR="$work/tmp-killed" ZELK_TEST_HOLD="$hold" ZELK_SIGN_PASSWORD="$password" sign >"$work/killed.log" 2>&1 &
signer=$!
for _ in $(seq 600); do [ -s "$hold.pid" ] && break; sleep 0.05; done
read -r held script < <(cat "$hold.pid" 2>/dev/null || true) || true
if [ -n "${script:-}" ] && grep -qF sign.sh "/proc/$script/cmdline"; then
  kill -KILL "$script"
  wait "$signer" 2>/dev/null || true
  left="$(grep -rlF -f "$work/pass" "$work/tmp-killed" || true)"
  [ -z "$left" ] || fail "sign.sh killed in its loop left the password in $left"
  [ -n "$(ls -A "$work/tmp-killed")" ] || fail "the killed sign.sh left no folder: was it killed in its loop?"
else
  fail "sign.sh never reached osslsigncode in the run to be killed"
fi
touch "$hold.release"
for _ in $(seq 200); do [ -n "${held:-}" ] && kill -0 "$held" 2>/dev/null || break; sleep 0.05; done
[ ! -s "$work/password-files" ] || fail "the password was in a file while signing: $(sort -u "$work/password-files")"

mkdir "$work/before" "$work/after"
unzip -q "$archive" -d "$work/before"
unzip -q "$signed" -d "$work/after"
images=0
while IFS= read -r image; do
  images=$((images + 1))
  if ! osslsigncode verify -CAfile "$work/cert.pem" -in "$work/after/$image" >"$work/verify.log" 2>&1; then
    cat "$work/verify.log" >&2
    fail "$image: the signature does not verify"
  fi
  cmp -s "$work/before/$image" "$work/after/$image" && fail "$image was not signed"
  # One byte in the middle of the image, inside what the signature covers.
  cp "$work/after/$image" "$work/changed"
  offset=$(($(stat -c %s "$work/changed") / 2))
  byte="$(od -An -tu1 -j "$offset" -N1 "$work/changed" | tr -d ' ')"
  printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$work/changed" bs=1 seek="$offset" conv=notrunc status=none
  if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/changed" >/dev/null 2>&1; then
    fail "$image: the signature still verifies with byte $offset changed"
  fi
done < <(cd "$work/before" && find . -type f \( -name '*.dll' -o -name '*.exe' \) -printf '%P\n' | sort)
[ "$images" -gt 0 ] || fail "no images in the archive"
while IFS= read -r other; do
  cmp -s "$work/before/$other" "$work/after/$other" || fail "$other changed, and it is no image"
done < <(cd "$work/before" && find . -type f ! -name '*.dll' ! -name '*.exe' ! -name SHA256SUMS -printf '%P\n')
top="$(cd "$work/after" && ls)"
(cd "$work/after/$top" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS of the signed archive does not verify"

if [ "$failures" -ne 0 ]; then
  echo "signing: $failures failure(s)" >&2
  exit 1
fi
echo "signing: passed ($images images signed and verified, each broken by one changed byte)"
