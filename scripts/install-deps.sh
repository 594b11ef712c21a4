#!/usr/bin/env bash
# Installs every Debian package that building and testing Zelk needs, when missing. Runs as root.
set -euo pipefail

packages=(
  cmake ninja-build make
  g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-tools mingw-w64-common
  g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64
  msitools wixl
  xvfb xauth x11-utils
  googletest
  clang libclang-rt-14-dev llvm
  # The Windows API table is read from mingw-w64-common's headers through libclang.
  libclang1-14
  libinih-dev libbenchmark-dev
  libmsi-dev libglib2.0-dev pkg-config
  python3 python3-yaml
  locales
  zip unzip osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
