#!/usr/bin/env bash
# Every test of the project: bootstrap, the native, sanitizer, fuzzing and Win32 builds, all
# unit tests natively, the fuzzers briefly, and the Win32 and end-to-end tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/bootstrap.sh

step() { printf '\n=== %s\n' "$*"; }

step "layering of the source folders"
bash scripts/check-layers.sh

step "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

step "native build with AddressSanitizer and UBSan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
ctest --preset native-asan -j "$jobs"

step "fuzzers (short runs)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
bash fuzz/run.sh build/fuzz "${KV_FUZZ_SECONDS:-20}"

step "Win32 build and tests under Wine"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# One server for the test prefix through all the Wine steps, started with its output elsewhere
# so that no test's output pipe stays open behind it.
KV_WINE_PERSIST=1 scripts/wine-run.sh cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
trap 'WINEPREFIX="$root/build/wine/prefix" wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine under Xvfb now and then fails a program on its own (an X error on a window it is
# unmapping, a connection to its server reset): a test counts as failed when it fails twice.
scripts/with-display.sh ctest --preset win32 -j "$jobs" --repeat until-pass:2

step "the demo installer from native kvpack and kvpack.exe: the same bytes"
scripts/with-display.sh bash scripts/check-reproducible.sh

step "the CMake recipe: examples/cmake-project makes its installer with kvpack"
scripts/with-display.sh bash scripts/check-cmake-example.sh
