# Sourced by the installation benchmarks: builds the stub and the native kvpack (KV_WIN32_BUILD
# and KV_NATIVE_BUILD choose the build folders), sets `stub` and `kvpack`, and keeps one Wine
# server running until the script ends. Expects to run from the project root with a display.
win32=${KV_WIN32_BUILD:-build/win32}
native=${KV_NATIVE_BUILD:-build/native}
# Configured every time: new source files are picked up by folder.
if [ -f "$win32/CMakeCache.txt" ]; then cmake "$win32" >/dev/null; else
  cmake -S . -B "$win32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null; fi
if [ -f "$native/CMakeCache.txt" ]; then cmake "$native" >/dev/null; else
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; fi
cmake --build "$win32" -j "$(nproc)" --target kestravon >/dev/null
cmake --build "$native" -j "$(nproc)" --target kvpack >/dev/null
stub=${KV_STUB:-$win32/kestravon.exe}
kvpack=$native/tools/kvpack/kvpack

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

scripts/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true  # the Wine server starts once
# Keeps the Wine server running between the runs.
scripts/wine-run.sh cmd /c "ping -n 3600 127.0.0.1 >nul" >/dev/null 2>&1 &
keeper=$!
trap 'kill $keeper 2>/dev/null || true' EXIT
