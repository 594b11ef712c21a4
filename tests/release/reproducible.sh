#!/usr/bin/env bash
# Two release builds of the checked-out commit, from two clones in two folders, started at two
# different times: every file of the archives, and the archives themselves, must be
# byte-identical; SHA256SUMS must verify; every image must carry the project's version.
#   bash tests/release/reproducible.sh [WORK]   (WORK: a folder for the clones, made anew)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="${1:-$(mktemp -d "${TMPDIR:-/tmp}/zelk-repro.XXXXXX")}"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="zelk-$version"
commit="$(git -C "$root" rev-parse HEAD)"

for run in first second-run; do
  # Different folder names and depths, and another time: nothing of either may show.
  clone="$work/$run/checkout-$run"
  git clone -q --no-local "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  ZELK_DIST_DIR="$work/$run/dist" bash "$clone/scripts/release.sh" >"$work/$run.log" 2>&1 ||
    { tail -30 "$work/$run.log" >&2; fail "release build $run"; }
  mkdir -p "$work/$run/unpacked-zip" "$work/$run/unpacked-tar"
  unzip -q "$work/$run/dist/$name.zip" -d "$work/$run/unpacked-zip"
  tar -xzf "$work/$run/dist/$name.tar.gz" -C "$work/$run/unpacked-tar"
  sleep 2
done

a="$work/first"
b="$work/second-run"
for archive in "$name.zip" "$name.tar.gz"; do
  if cmp -s "$a/dist/$archive" "$b/dist/$archive"; then
    echo "same: $archive $(sha256sum <"$a/dist/$archive" | cut -c1-16)"
  else
    fail "$archive differs between the two builds"
  fi
done
(cd "$a/unpacked-zip" && find . -type f | sort | xargs -d '\n' sha256sum) >"$work/first.sums"
(cd "$b/unpacked-zip" && find . -type f | sort | xargs -d '\n' sha256sum) >"$work/second.sums"
if diff -u "$work/first.sums" "$work/second.sums"; then
  echo "same: $(wc -l <"$work/first.sums") files"
else
  fail "files differ between the two builds (above)"
fi
# The tar archive holds what the zip archive holds.
diff -r "$a/unpacked-zip" "$a/unpacked-tar" >/dev/null || fail "the .zip and the .tar.gz hold different files"

top="$a/unpacked-zip/$name"
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
listed="$(cut -c67- "$top/SHA256SUMS" | sort)"
present="$(cd "$top" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort)"
[ "$listed" = "$present" ] || fail "SHA256SUMS does not list every file"
for file in Zelk.dll Zelk64.dll zelk.wxi zelk-v4.wxs README.md docs/REFERENCE.md LICENSE CHANGELOG.md examples/example.wxs \
            examples/Dll_.ini examples/module/Greeter.cpp tools/x86/zelk-check.exe tools/x86/zelk-run.exe \
            tools/x64/zelk-check.exe tools/x64/zelk-run.exe tools/linux-x86_64/zelk-check; do
  [ -f "$top/$file" ] || fail "the archive has no $file"
done
# The version resource's texts are UTF-16: FileVersion followed by the version.
for image in Zelk.dll Zelk64.dll tools/x86/zelk-check.exe tools/x86/zelk-run.exe tools/x64/zelk-check.exe \
             tools/x64/zelk-run.exe; do
  strings -el "$top/$image" | grep -A1 -x FileVersion | grep -qx "$version" ||
    fail "$image: no FileVersion $version"
done
"$top/tools/linux-x86_64/zelk-check" --version | grep -qx "zelk-check $version (x64)" ||
  fail "the native zelk-check does not say its version"
# The archive as an author takes it: the sample CI job builds, checks and installs the example
# package with it.
if ! ZELK="$top" ZELK_CI_INSTALL=1 WINEPREFIX="$work/ci-prefix" bash "$top/examples/ci/build-package.sh" \
     "$work/ci-package" >"$work/ci.log" 2>&1; then
  tail -20 "$work/ci.log" >&2
  fail "the sample CI job failed with the archive"
fi
grep -qx "ZelkStartup: Zelk $version (x86)" "$work/ci.log" || fail "the sample CI job's installation did not run Zelk $version"
# No folder of either build shows in any file.
if grep -rlF -e "$work" -e "checkout-first" -e "checkout-second" "$top"; then fail "build paths in the files above"; fi

if [ "$failures" -ne 0 ]; then
  echo "release reproducibility: $failures failure(s); kept $work" >&2
  exit 1
fi
rm -rf "$work"
echo "release reproducibility: passed"
