#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Windows build under
# Wine, then the native build of the platform-free pieces (sanitizers, fuzzing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

echo "== Layers: every include of src/ runs downwards"
python3 scripts/check-layers.py

# ZELK_JOBS caps the parallel jobs of builds and test runs (default: every core).
jobs="${ZELK_JOBS:-$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
# Every test folder, whatever subset an earlier configure of the tree left in its cache.
ZELK_CMAKE_ARGS="-UZELK_TEST_DIRS -DZELK_WERROR=ON ${ZELK_CMAKE_ARGS:-}" bash scripts/build-windows.sh

echo "== Windows tests (Wine)"
ctest --test-dir build/windows -j "$jobs" --output-on-failure --timeout 900 --no-tests=error
# Kept for the summary: later steps (the README's main job, the fuzz listing) run ctest or
# configure again in these trees, which starts LastTest.log anew.
cp build/windows/Testing/Temporary/LastTest.log build/windows/test-run.log
echo "== Long run: handles, heap and temporary files over 10,000 actions"
grep -hE 'temp files|growth from the first' build/windows/Testing/Temporary/LastTest.log || true

echo "== x64 build (Zelk64.dll) and its tests (Wine, 64-bit prefix)"
ZELK_ARCH=x64 ZELK_CMAKE_ARGS="-UZELK_TEST_DIRS -DZELK_WERROR=ON ${ZELK_CMAKE_ARGS:-}" bash scripts/build-windows.sh
ctest --test-dir build/windows64 -j "$jobs" -LE long --output-on-failure --timeout 900 --no-tests=error
cp build/windows64/Testing/Temporary/LastTest.log build/windows64/test-run.log
echo "== Zelk.dll beside Zelk64.dll: the same exports at the same ordinals"
bash tests/front/compare-dll-exports.sh build/windows/Zelk.dll build/windows64/Zelk64.dll

echo "== Release: one release build against the two trees above, byte for byte; the sample CI job with it"
# The second build of the check is the pair of trees just built (other folders, another time):
# the release build must give their images and the same archives.
bash tests/release/reproducible.sh --trees build/windows build/windows64 --dist build/release
version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)"

echo "== Signing: scripts/sign.sh with a throw-away certificate, on that release archive"
bash tests/release/signing.sh "build/release/zelk-$version.zip"

echo "== The release archive as its user takes it: its README followed in a folder of its own"
bash tests/release/guide.sh "build/release/zelk-$version.zip"

echo "== Native build (sanitizers)"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZELK_WERROR=ON >/dev/null
cmake --build build/native
ctest --test-dir build/native -j "$jobs" --output-on-failure --timeout 900 --no-tests=error
cp build/native/Testing/Temporary/LastTest.log build/native/test-run.log
echo "== The Windows API table: prototypes of the Windows functions that the project's texts call"
grep -h "^Windows functions called in the project's texts with a prototype" build/native/test-run.log ||
  { echo "the coverage figures are missing from the native test run's log" >&2; exit 1; }

echo "== README commands: every command of the README's sh blocks, run or named as run elsewhere"
bash tests/readme/commands.sh

# Reaching here, every CTest entry of the three trees passed (a failure stops the script above).
entries() { ctest --test-dir "$1" -N | sed -n 's/^Total Tests: //p'; }
# The x64 run leaves out the long run (label "long").
entries64() { ctest --test-dir build/windows64 -N -LE long | sed -n 's/^Total Tests: //p'; }
cases="$(grep -hE '^\[  PASSED  \] [0-9]+ tests?\.' build/windows/test-run.log \
  build/windows64/test-run.log build/native/test-run.log | awk '{ n += $4 } END { print n + 0 }')"
echo "== Summary: $(entries build/windows) Windows, $(entries64) x64 and $(entries build/native) native CTest entries, $cases GoogleTest cases"
left_out="$(cat build/windows/test-folders-left-out.txt 2>/dev/null || echo '(unknown: no record)')"
echo "Windows test folders left out: ${left_out:-none}"
left_out64="$(cat build/windows64/test-folders-left-out.txt 2>/dev/null || echo '(unknown: no record)')"
echo "x64 test folders left out: ${left_out64:-none}"
# The export comparison, the release check, the signing test, the archive's guide and the README
# commands are five more.
echo "tests: $(( $(entries build/windows) + $(entries64) + $(entries build/native) + 5 )) passed, 0 failed"
