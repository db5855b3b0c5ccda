#!/usr/bin/env bash
# Installation benchmark: quiet installation (/Q) under Wine of the demo product and of a PE
# corpus (see bench/pe_corpus.sh), against an NSIS installer of the same files (makensis, zlib,
# run with /S /D=). Prints installer sizes and wall times (best of three, warm Wine) and their
# ratios. KV_WIN32_BUILD and KV_NATIVE_BUILD choose the build folders (default: the presets'
# ones); KV_STUB another stub; KV_LEVEL the kvpack level (default normal); KV_RUNS the runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-display.sh bash "$0" "$@"; fi

win32=${KV_WIN32_BUILD:-build/win32}
native=${KV_NATIVE_BUILD:-build/native}
level=${KV_LEVEL:-normal}
runs=${KV_RUNS:-3}
command -v makensis >/dev/null || { echo "makensis is missing (apt-get install nsis)"; exit 1; }
# Configured every time: new source files are picked up by folder.
if [ -f "$win32/CMakeCache.txt" ]; then cmake "$win32" >/dev/null; else
  cmake -S . -B "$win32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null; fi
if [ -f "$native/CMakeCache.txt" ]; then cmake "$native" >/dev/null; else
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; fi
cmake --build "$win32" -j "$(nproc)" --target kestravon >/dev/null
cmake --build "$win32" -j "$(nproc)" --target DemoApp >/dev/null 2>&1 || true
cmake --build "$native" -j "$(nproc)" --target kvpack >/dev/null
stub=${KV_STUB:-$win32/kestravon.exe}
kvpack=$native/tools/kvpack/kvpack

work=$root/build/bench-install
rm -rf "$work"
mkdir -p "$work"
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
wine_run() { scripts/wine-run.sh "$@" >/dev/null 2>&1 || true; }
now() { date +%s.%N; }

# Products: the demo (its files and program) and the PE corpus.
mkdir -p "$work/demo/product" "$work/corpus/product" "$work/corpus/setup"
cp -r examples/demo/product/. "$work/demo/product/"
[ -f "$win32/examples/DemoApp.exe" ] && cp "$win32/examples/DemoApp.exe" "$work/demo/product/"
cp -r examples/demo/setup "$work/demo/setup"
# The demo's descriptor, made quiet-friendly: no desktop icon or start-menu entries, so that
# both installers do the same work (files only).
sed -i -e 's/^\(Desktop\)=.*/\1=0/I' -e 's/^\(StartMenu\)=.*/\1=0/I' "$work/demo/setup/setup.ini"
bash bench/pe_corpus.sh | grep -E '\.(dll|exe|drv|sys)$' | while read -r f; do
  cp -p "$f" "$work/corpus/product/"
done
printf '[Settings]\r\nProgExe=none.exe\r\n[Info]\r\nTitel=Corpus\r\nGUID={6B1E0C52-BENCH-CORPUS}\r\n[Task]\r\nDesktop=0\r\nStartMenu=0\r\n' \
  >"$work/corpus/setup/setup.ini"

# Best wall time of `runs` runs of a command, removing `target` before each.
best_of() {
  local target=$1; shift
  local best=999999 t start
  for _ in $(seq "$runs"); do
    rm -rf "$target"
    start=$(now)
    "$@"
    t=$(echo "$(now) - $start" | bc)
    best=$(echo "if ($t < $best) $t else $best" | bc)
  done
  echo "$best"
}

wine_run cmd /c exit 0  # start Wine's server once, so no run pays for it
# Keeps the Wine server running between the runs.
scripts/wine-run.sh cmd /c "ping -n 600 127.0.0.1 >nul" >/dev/null 2>&1 &
keeper=$!
trap 'kill $keeper 2>/dev/null || true' EXIT

printf '%-7s %10s %10s %8s %9s %9s %8s\n' product kv_bytes nsis_bytes size_r kv_s nsis_s time_r
for name in demo corpus; do
  dir=$work/$name
  files=$(find "$dir/product" -type f | wc -l)
  raw=$(du -sb "$dir/product" | cut -f1)
  # No uninstaller on either side: the NSIS installer writes none either.
  "$kvpack" build "$dir/setup" --stub "$stub" -o "$dir/Setup.exe" --product "$dir/product" \
    --level "$level" --no-uninstaller >/dev/null
  cat >"$dir/nsis.nsi" <<EOF
Unicode false
SetCompressor zlib
OutFile "$dir/NsisSetup.exe"
InstallDir "C:\\nsis-bench"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  File /r "$dir/product/*"
SectionEnd
EOF
  makensis -V1 "$dir/nsis.nsi" >/dev/null
  kv_bytes=$(stat -c %s "$dir/Setup.exe")
  nsis_bytes=$(stat -c %s "$dir/NsisSetup.exe")

  kv_s=$(best_of "$dir/kv-installed" scripts/wine-run.sh "$dir/Setup.exe" /Q \
    "/P:$(winpath "$dir/kv-installed")\\")
  nsis_s=$(best_of "$dir/nsis-installed" scripts/wine-run.sh "$dir/NsisSetup.exe" /S \
    "/D=$(winpath "$dir/nsis-installed")")
  kv_files=$(find "$dir/kv-installed" -type f 2>/dev/null | wc -l)
  nsis_files=$(find "$dir/nsis-installed" -type f 2>/dev/null | wc -l)
  printf '%-7s %10d %10d %8.3f %9.3f %9.3f %8.2f\n' "$name" "$kv_bytes" "$nsis_bytes" \
    "$(echo "$kv_bytes / $nsis_bytes" | bc -l)" "$kv_s" "$nsis_s" "$(echo "$kv_s / $nsis_s" | bc -l)"
  echo "        $files files, $raw bytes; installed: Kestravon $kv_files files (incl. uninstall.dat), NSIS $nsis_files files"
  if [ "$name" = corpus ]; then
    first=$(ls "$dir/product" | head -1)
    cmp -s "$dir/product/$first" "$dir/kv-installed/$first" && echo "        spot check: $first installed identically"
  fi
done
echo "size_r = Kestravon installer / NSIS installer; time_r = Kestravon /Q / NSIS /S (wall, best of $runs)"
