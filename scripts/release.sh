#!/usr/bin/env bash
# Builds a release of the checked-out commit from a clean copy of it and writes
# dist/zelk-VERSION.zip and dist/zelk-VERSION.tar.gz (ZELK_DIST_DIR names another folder).
# Two runs on the same commit give the same bytes, in any folder and at any time: the images
# carry no time stamps and no build paths, and the archives list their files in one order
# with the commit's time as every file's date.
#   bash scripts/release.sh [--images X86_TREE X64_TREE]
# ZELK_RELEASE_COMMIT names another commit to build (default: HEAD). With --images, the Windows
# images are taken from two trees that scripts/build-windows.sh built from the same sources
# instead of being built here (the native zelk-check is built here all the same): the test
# run's check that a second build, made in other folders at another time, gives the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${ZELK_DIST_DIR:-$root/dist}"
jobs="${ZELK_JOBS:-$(nproc)}"
trees=()
if [ "${1:-}" = --images ]; then
  [ $# -eq 3 ] || { echo "usage: release.sh [--images X86_TREE X64_TREE]" >&2; exit 2; }
  trees=("$(cd "$2" && pwd)" "$(cd "$3" && pwd)")
elif [ $# -ne 0 ]; then
  echo "usage: release.sh [--images X86_TREE X64_TREE]" >&2; exit 2
fi

if [ "$(id -u)" = 0 ]; then
  bash "$root/scripts/install-deps.sh"
fi

commit="$(git -C "$root" rev-parse "${ZELK_RELEASE_COMMIT:-HEAD}^{commit}")"
if [ -z "${ZELK_RELEASE_COMMIT:-}" ] && [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release: the work tree has changes that are not committed; the release is built from $commit without them" >&2
fi
export SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct "$commit")"
export TZ=UTC LC_ALL=C
umask 022

work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-release.XXXXXX")"
trap 'rm -rf "$work"' EXIT
src="$work/src"
mkdir -p "$src"
git -C "$root" archive --format=tar "$commit" | tar -x -C "$src"

version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
name="zelk-$version"
echo "== Zelk $version from $commit"

if [ ${#trees[@]} -eq 0 ]; then
  for arch in x86 x64; do
    echo "== Windows build ($arch)"
    ZELK_ARCH=$arch ZELK_BUILD_DIR="$work/build/$arch" ZELK_CMAKE_ARGS="-DZELK_BUILD_TESTS=OFF" \
      bash "$src/scripts/build-windows.sh" -j "$jobs" >"$work/build-$arch.log" 2>&1 ||
      { tail -40 "$work/build-$arch.log" >&2; exit 1; }
  done
  x86_tree="$work/build/x86"
  x64_tree="$work/build/x64"
else
  x86_tree="${trees[0]}"
  x64_tree="${trees[1]}"
  echo "== Windows images of $x86_tree and $x64_tree"
fi
echo "== Native zelk-check"
cmake -S "$src" -B "$work/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELK_NATIVE_TOOLS_ONLY=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-s >/dev/null
cmake --build "$work/build/native" -j "$jobs" --target zelk-check >"$work/build-native.log" 2>&1 ||
  { tail -40 "$work/build-native.log" >&2; exit 1; }

echo "== Archive $name"
stage="$work/stage/$name"
mkdir -p "$stage/tools/x86" "$stage/tools/x64" "$stage/tools/linux-x86_64" "$stage/examples/module/x86" \
  "$stage/examples/module/x64"
# Zelk.dll, Zelk64.dll and the include files in one folder: that folder is ZelkDir, and wixl's -I.
cp "$x86_tree/Zelk.dll" "$x64_tree/Zelk64.dll" "$src/wix/zelk.wxi" "$src/wix/zelk-v4.wxs" "$stage/"
# Each zelk-check with the Windows API table its tree wrote beside it.
cp "$x86_tree/zelk-check.exe" "$x86_tree/zelk-run.exe" "$x86_tree/windows-api.txt" "$stage/tools/x86/"
cp "$x64_tree/zelk-check.exe" "$x64_tree/zelk-run.exe" "$x64_tree/windows-api.txt" "$stage/tools/x64/"
cp "$work/build/native/zelk-check" "$work/build/native/windows-api.txt" "$stage/tools/linux-x86_64/"
cp "$src/examples/Dll_.ini" "$src/examples/example.wxs" "$stage/examples/"
cp "$src/examples/module/Greeter.cpp" "$stage/examples/module/"
# The example's module of each width, so that the example builds from the archive alone.
cp "$x86_tree/examples/greeter.dll" "$stage/examples/module/x86/"
cp "$x64_tree/examples/greeter.dll" "$stage/examples/module/x64/"
if [ -d "$src/examples/ci" ]; then
  cp -r "$src/examples/ci" "$stage/examples/ci"
fi
# The archive's README is the guide for its user, not the source tree's README.
sed "s/@ZELK_VERSION@/$version/g" "$src/res/release/README.md.in" >"$stage/README.md"
cp "$src/LICENSE" "$src/CHANGELOG.md" "$stage/"
mkdir -p "$stage/docs"
cp "$src/docs/REFERENCE.md" "$stage/docs/"

# Fixed modes and dates; SHA256SUMS over every other file, in name order.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/tools/linux-x86_64/zelk-check"
(cd "$stage" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs -d '\n' sha256sum >SHA256SUMS)
chmod 0644 "$stage/SHA256SUMS"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$dist"
rm -f "$dist/$name.zip" "$dist/$name.tar.gz"
(cd "$work/stage" && find "$name" -print | sort | zip -X -q -@ "$work/$name.zip")
tar -C "$work/stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --format=gnu -cf - "$name" | gzip -n -9 >"$work/$name.tar.gz"
mv "$work/$name.zip" "$work/$name.tar.gz" "$dist/"
(cd "$dist" && sha256sum "$name.zip" "$name.tar.gz")
echo "release: wrote $dist/$name.zip and $dist/$name.tar.gz"
