#!/usr/bin/env bash
# Brings a fresh Debian machine to a state where the project builds and its tests run.
# Idempotent: on a machine that already has everything it only checks and returns.
set -euo pipefail

# wine64 runs the end-to-end tests a second time on 64-bit Windows (a WINEARCH=win64 prefix);
# osslsigncode and openssl sign a test setup with a throw-away certificate; nsis and time serve
# the benchmarks.
packages=(
  cmake g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32:i386 wine64 xvfb xauth imagemagick
  zlib1g-dev liblzma-dev xz-utils nsis time
  osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "bootstrap: installing ${missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
