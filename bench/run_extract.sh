#!/usr/bin/env bash
# Extraction benchmark: a product package of a PE corpus (Wine's own i386 DLLs, see
# bench/pe_corpus.sh) extracted by the stub's code under Wine, against cp -r of the same files on
# the same disk; and the package's size against gzip -9 of every file. Prints figures and ratios.
# KV_WIN32_BUILD and KV_NATIVE_BUILD choose the build folders (default: the presets' ones).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
win32=${KV_WIN32_BUILD:-build/win32}
native=${KV_NATIVE_BUILD:-build/native}
level=${KV_LEVEL:-normal}
[ -f "$win32/CMakeCache.txt" ] || cmake -S . -B "$win32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
[ -f "$native/CMakeCache.txt" ] || cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$win32" -j "$(nproc)" --target extract_winbench >/dev/null
cmake --build "$native" -j "$(nproc)" --target kvpack >/dev/null

work=$root/build/bench-extract
rm -rf "$work"
mkdir -p "$work/corpus"
# The PE part of the codec corpus: Wine's own DLLs and programs.
bash bench/pe_corpus.sh | grep -E '\.(dll|exe|drv|sys)$' | while read -r f; do cp -p "$f" "$work/corpus/"; done
files=$(find "$work/corpus" -type f | wc -l)
raw=$(du -sb "$work/corpus" | cut -f1)

start=$(date +%s.%N)
"$native/tools/kvpack/kvpack" pack "$work/corpus" -o "$work/corpus.pkg" --level "$level" >/dev/null
pack_s=$(echo "$(date +%s.%N) - $start" | bc)
pkg=$(stat -c %s "$work/corpus.pkg")
gz=0
for f in "$work"/corpus/*; do gz=$((gz + $(gzip -9 -c "$f" | wc -c))); done

# cp -r on the same disk, warm cache, best of three.
cp -r "$work/corpus" "$work/warm" && rm -rf "$work/warm"
cp_s=999
for _ in 1 2 3; do
  rm -rf "$work/copy"
  sync
  start=$(date +%s.%N)
  cp -r "$work/corpus" "$work/copy"
  t=$(echo "$(date +%s.%N) - $start" | bc)
  cp_s=$(echo "if ($t < $cp_s) $t else $cp_s" | bc)
done
rm -rf "$work/copy"

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
line=$(scripts/with-display.sh scripts/wine-run.sh "$win32/bench/extract_winbench.exe" \
  "$(winpath "$work/corpus.pkg")" "$(winpath "$work/out")" 3 | tr -d '\r')
echo "$line"
extract_s=$(echo "$line" | sed -n 's/.*extract_seconds=\([0-9.]*\).*/\1/p')
cmp -s "$work/corpus/$(ls "$work/corpus" | head -1)" "$work/out/$(ls "$work/corpus" | head -1)" \
  && echo "spot check: first file extracted identically"

printf 'corpus: %d files, %d bytes (level %s, packed in %.1f s)\n' "$files" "$raw" "$level" "$pack_s"
printf 'package: %d bytes = %.3f of the input; gzip -9 per file: %d bytes = %.3f; package/gzip = %.3f\n' \
  "$pkg" "$(echo "$pkg / $raw" | bc -l)" "$gz" "$(echo "$gz / $raw" | bc -l)" "$(echo "$pkg / $gz" | bc -l)"
printf 'extract under Wine: %.3f s; cp -r: %.3f s; extract/cp = %.2f\n' \
  "$extract_s" "$cp_s" "$(echo "$extract_s / $cp_s" | bc -l)"
