#!/usr/bin/env bash
# Signs the images of a release archive with Authenticode:
#   ZELK_SIGN_PKCS12=cert.p12 ZELK_SIGN_PASSWORD=... bash scripts/sign.sh dist/zelk-VERSION.zip
# writes dist/zelk-VERSION-signed.zip: the same files, every .dll and .exe signed (SHA-256)
# by osslsigncode, and SHA256SUMS made anew. ZELK_SIGN_TIMESTAMP_URL, when set, names an
# RFC 3161 time-stamp server that countersigns each signature. The unsigned archive is left
# as it is: it stays the reproducible one.
#
# The password never reaches a command line (which every user of the machine can read), the
# output or a file (which a script killed before its end would leave behind): each
# osslsigncode reads it from a pipe on its standard input, fed by printf, a shell builtin.
set -euo pipefail
set +x

[ $# -eq 1 ] || { echo "usage: sign.sh dist/zelk-VERSION.zip" >&2; exit 2; }
archive="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[ -f "$archive" ] || { echo "sign.sh: no archive $1" >&2; exit 2; }
case "$archive" in
  *.zip) ;;
  *) echo "sign.sh: $1 is no .zip archive" >&2; exit 2 ;;
esac
: "${ZELK_SIGN_PKCS12:?sign.sh: ZELK_SIGN_PKCS12 must name the PKCS#12 file of the certificate}"
[ -n "${ZELK_SIGN_PASSWORD+set}" ] || { echo "sign.sh: ZELK_SIGN_PASSWORD is not set" >&2; exit 2; }
[ -r "$ZELK_SIGN_PKCS12" ] || { echo "sign.sh: cannot read $ZELK_SIGN_PKCS12" >&2; exit 2; }
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (scripts/install-deps.sh)" >&2; exit 2; }
out="${archive%.zip}-signed.zip"

umask 077
work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-sign.XXXXXX")"
trap 'rm -rf "$work"' EXIT

mkdir "$work/files"
unzip -q "$archive" -d "$work/files"
top="$(cd "$work/files" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n')"
[ -n "$top" ] && [ -f "$work/files/$top/SHA256SUMS" ] || { echo "sign.sh: $1 is no release archive" >&2; exit 1; }

timestamp=()
if [ -n "${ZELK_SIGN_TIMESTAMP_URL:-}" ]; then
  timestamp=(-ts "$ZELK_SIGN_TIMESTAMP_URL")
fi
signed=0
while IFS= read -r image; do
  osslsigncode sign -pkcs12 "$ZELK_SIGN_PKCS12" -readpass - -h sha256 -n Zelk \
    "${timestamp[@]}" -in "$work/files/$image" -out "$work/signed-image" >"$work/osslsigncode.log" 2>&1 \
    < <(printf '%s' "$ZELK_SIGN_PASSWORD") ||
    { echo "sign.sh: signing $image failed:" >&2; cat "$work/osslsigncode.log" >&2; exit 1; }
  mv "$work/signed-image" "$work/files/$image"
  echo "signed $image"
  signed=$((signed + 1))
done < <(cd "$work/files" && find . -type f \( -iname '*.dll' -o -iname '*.exe' \) -printf '%P\n' | LC_ALL=C sort)
[ "$signed" -gt 0 ] || { echo "sign.sh: no .dll or .exe in $1" >&2; exit 1; }

stage="$work/files/$top"
chmod -R u+rwX,go+rX "$work/files"
(cd "$stage" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
chmod 0644 "$stage/SHA256SUMS"
rm -f "$out"
(cd "$work/files" && find "$top" -print | LC_ALL=C sort | zip -X -q -@ "$work/signed.zip")
chmod 0644 "$work/signed.zip"
mv "$work/signed.zip" "$out"
echo "sign.sh: wrote $out ($signed images signed)"
