#!/usr/bin/env bash
# Two release builds of one commit, in different folders at different times: every file of the
# archives, and the archives themselves, must be byte-identical; SHA256SUMS must verify; every
# image must carry the project's version; the sample CI job must build, check and install the
# example package with the archive.
#   bash tests/release/reproducible.sh [--trees X86_TREE X64_TREE] [--dist DIR] [WORK]
# Without --trees: two whole release builds, from two clones of the checked-out commit (before
# a release; about twice the time of scripts/release.sh). With --trees (the test run): one
# whole release build, and a second archive made of the Windows images of the two trees that
# scripts/build-windows.sh built from the work tree (other folders, another time, the tests
# configured in) and of a native zelk-check built anew; both from the work tree's tracked
# files as they are, committed or not. --dist keeps the first build's archives in DIR.
# WORK: a folder for the builds, made anew.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
trees=()
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --trees) [ $# -ge 3 ] || { echo "reproducible: --trees X86_TREE X64_TREE" >&2; exit 2; }
             trees=("$(cd "$2" && pwd)" "$(cd "$3" && pwd)"); shift 3 ;;
    --dist) [ $# -ge 2 ] || { echo "reproducible: --dist DIR" >&2; exit 2; }
            mkdir -p "$2"; keep="$(cd "$2" && pwd)"; shift 2 ;;
    -*) echo "usage: reproducible.sh [--trees X86_TREE X64_TREE] [--dist DIR] [WORK]" >&2; exit 2 ;;
    *) break ;;
  esac
done
work="${1:-$(mktemp -d "${TMPDIR:-/tmp}/zelk-repro.XXXXXX")}"
rm -rf "$work"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="zelk-$version"

unpack() {
  mkdir -p "$1/unpacked-zip" "$1/unpacked-tar"
  unzip -q "$1/dist/$name.zip" -d "$1/unpacked-zip"
  tar -xzf "$1/dist/$name.tar.gz" -C "$1/unpacked-tar"
}

if [ ${#trees[@]} -eq 0 ]; then
  commit="$(git -C "$root" rev-parse HEAD)"
  for run in first second-run; do
    # Different folder names and depths, and another time: nothing of either may show.
    clone="$work/$run/checkout-$run"
    git clone -q --no-local "$root" "$clone"
    git -C "$clone" checkout -q "$commit"
    ZELK_DIST_DIR="$work/$run/dist" bash "$clone/scripts/release.sh" >"$work/$run.log" 2>&1 ||
      { tail -30 "$work/$run.log" >&2; fail "release build $run"; }
    unpack "$work/$run"
    sleep 2
  done
else
  # The trees hold what the work tree gives: the release is built from a commit of it that no
  # branch names (git stash create; HEAD when nothing is changed).
  commit="$(git -C "$root" stash create)"
  commit="${commit:-$(git -C "$root" rev-parse HEAD)}"
  for image in "${trees[0]}/Zelk.dll" "${trees[1]}/Zelk64.dll" "${trees[0]}/zelk-run.exe" "${trees[1]}/zelk-check.exe" \
               "${trees[0]}/examples/greeter.dll" "${trees[1]}/examples/greeter.dll"; do
    [ -f "$image" ] || { echo "reproducible: no $image (build the trees first: scripts/test.sh)" >&2; exit 2; }
  done
  # Build folders of different names and depths in both runs.
  mkdir -p "$work/first/a-deeper-folder-for-the-first-build" "$work/second-run/tmp"
  TMPDIR="$work/first/a-deeper-folder-for-the-first-build" ZELK_RELEASE_COMMIT="$commit" \
    ZELK_DIST_DIR="$work/first/dist" bash "$root/scripts/release.sh" >"$work/first.log" 2>&1 ||
    { tail -30 "$work/first.log" >&2; fail "the release build"; }
  TMPDIR="$work/second-run/tmp" ZELK_RELEASE_COMMIT="$commit" ZELK_DIST_DIR="$work/second-run/dist" \
    bash "$root/scripts/release.sh" --images "${trees[@]}" >"$work/second-run.log" 2>&1 ||
    { tail -30 "$work/second-run.log" >&2; fail "the archive of the trees' images"; }
  unpack "$work/first"
  unpack "$work/second-run"
fi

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
            examples/Dll_.ini examples/module/Greeter.cpp examples/module/x86/greeter.dll \
            examples/module/x64/greeter.dll tools/x86/zelk-check.exe tools/x86/zelk-run.exe \
            tools/x64/zelk-check.exe tools/x64/zelk-run.exe tools/linux-x86_64/zelk-check \
            tools/x86/windows-api.txt tools/x64/windows-api.txt tools/linux-x86_64/windows-api.txt; do
  [ -f "$top/$file" ] || fail "the archive has no $file"
done
# A document of the archive links only files that the archive holds. A document without links
# to files (only addresses and anchors) is no failure of the search.
broken="$(cd "$top" && find . -name '*.md' -printf '%P\n' | sort | while read -r doc; do
  { grep -oE '\]\([^)#[:space:]]+' "$doc" || true; } | cut -c3- | { grep -vE '^[a-z]+:' || true; } |
    while read -r link; do
      [ -e "$(dirname "$doc")/$link" ] || echo "$doc -> $link"
    done
done)"
[ -z "$broken" ] || fail "documents link files the archive does not hold: $broken"
# The version resource's texts are UTF-16: FileVersion followed by the version.
for image in Zelk.dll Zelk64.dll tools/x86/zelk-check.exe tools/x86/zelk-run.exe tools/x64/zelk-check.exe \
             tools/x64/zelk-run.exe; do
  strings -el "$top/$image" | grep -A1 -x FileVersion | grep -qx "$version" ||
    fail "$image: no FileVersion $version"
done
# ProductVersion and the file's own name beside it, the binary versions, and the PE header's
# image version (what objdump -p shows): the project's major and minor version.
major="${version%%.*}"
minor="${version#*.}"; minor="${minor%%.*}"
for image in Zelk.dll Zelk64.dll tools/x86/zelk-check.exe tools/x86/zelk-run.exe tools/x64/zelk-check.exe \
             tools/x64/zelk-run.exe; do
  strings -el "$top/$image" | grep -A1 -x ProductVersion | grep -qx "$version" ||
    fail "$image: no ProductVersion $version"
  strings -el "$top/$image" | grep -A1 -x OriginalFilename | grep -qx "$(basename "$image")" ||
    fail "$image: its OriginalFilename is not $(basename "$image")"
  # The binary file and product versions, which the installer's file-version rules compare.
  fixed="$(python3 - "$top/$image" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no fixed version information")
_, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)
print("%d.%d.%d.%d %d.%d.%d.%d" % (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF,
                                   product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF))
PY
)" || true
  [ "$fixed" = "$version.0 $version.0" ] || fail "$image: binary file and product versions '$fixed', not $version.0"
  header="$(objdump -p "$top/$image" | awk '$1 == "MajorImageVersion" { a = $2 } $1 == "MinorImageVersion" { b = $2 } END { print a "." b }')"
  [ "$header" = "$major.$minor" ] || fail "$image: objdump -p shows image version $header, not $major.$minor"
done
native="$top/tools/linux-x86_64/zelk-check"
"$native" --version | grep -qx "zelk-check $version (x64)" ||
  fail "the native zelk-check does not say its version"
# Every library that the native zelk-check names comes from a package that the README's row of
# it names (libc6 aside, which every system has).
row="$(grep -F '| `tools/linux-x86_64/zelk-check` |' "$top/README.md" || true)"
[ -n "$row" ] || fail "the README's archive table has no row for tools/linux-x86_64/zelk-check"
while IFS= read -r library; do
  found="$(ldd "$native" | awk -v l="$library" '$1 == l { print $3 }')"
  [ -n "$found" ] || { fail "the native zelk-check needs $library, which is not found here"; continue; }
  package="$(dpkg -S "$(readlink -f "$found")" 2>/dev/null || dpkg -S "$found" 2>/dev/null || true)"
  package="${package%%:*}"
  [ -n "$package" ] || { fail "no Debian package holds $found"; continue; }
  [ "$package" = libc6 ] && continue
  [[ "$row" == *"\`$package\`"* ]] || fail "the native zelk-check needs $library of $package, which the README does not name"
done < <(readelf -d "$native" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
# The archive as an author takes it: the sample CI job builds, checks and installs the example
# package with it, at both widths.
bash "$root/tests/examples/ci-job.sh" "$a/dist/$name.zip" || fail "the sample CI job failed with the archive"
# No folder of either build shows in any file.
paths=(-e "$work" -e "checkout-first" -e "checkout-second" -e "a-deeper-folder" -e "$root/")
for tree in "${trees[@]}"; do paths+=(-e "$tree"); done
if grep -rlF "${paths[@]}" "$top" "$b/unpacked-zip"; then fail "build paths in the files above"; fi

if [ "$failures" -ne 0 ]; then
  echo "release reproducibility: $failures failure(s); kept $work" >&2
  exit 1
fi
if [ -n "$keep" ]; then
  cp "$a/dist/$name.zip" "$a/dist/$name.tar.gz" "$keep/"
  echo "kept $keep/$name.zip and $keep/$name.tar.gz"
fi
rm -rf "$work"
echo "release reproducibility: passed"
