#!/usr/bin/env bash
# Installation benchmark: the quiet installation (/Q) of a Kestravon setup under Wine against the
# silent installation (/S /D=) of an NSIS installer (makensis, zlib) of the same files, on two
# corpora (bench/install_corpus.sh):
#   dlls  Wine's own i386 DLLs in name order, the first 100 MiB
#   tree  a source-like tree of 5,000+ small files: texts, images, small binaries
# The two installers run in turn, pair by pair, after a warm-up of each, with the Wine server kept
# running; prints installer sizes, the median wall time of each and the ratio of the medians.
# Both install the files only: no uninstaller, shortcuts or registry entries on either side.
# KV_WIN32_BUILD and KV_NATIVE_BUILD choose the build folders (default: the presets' ones);
# KV_STUB another stub; KV_LEVEL the kvpack level (default normal); KV_RUNS the pairs (default 5);
# KV_CORPORA the corpora (default "dlls tree").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-display.sh bash "$0" "$@"; fi

level=${KV_LEVEL:-normal}
runs=${KV_RUNS:-5}
corpora=${KV_CORPORA:-dlls tree}
command -v makensis >/dev/null || { echo "makensis is missing (apt-get install nsis)"; exit 1; }
source bench/installer_tools.sh

work=$root/build/bench-install
rm -rf "$work"
mkdir -p "$work"
now() { date +%s.%N; }

# Wall time of one run of a command, after removing the folder it installs into.
timed() {
  local target=$1 start; shift
  rm -rf "$target"
  start=$(now)
  scripts/wine-run.sh "$@" >/dev/null 2>&1 || true
  echo "$(now) - $start" | bc
}

printf '%-6s %6s %10s %10s %10s %7s %8s %8s %7s\n' \
  corpus files bytes kv_bytes nsis_bytes size_r kv_s nsis_s time_r
for name in $corpora; do
  dir=$work/$name
  mkdir -p "$dir/setup"
  bash bench/install_corpus.sh "$name" "$dir/product"
  files=$(find "$dir/product" -type f | wc -l)
  raw=$(find "$dir/product" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  printf '[Settings]\r\nProgExe=none.exe\r\n[Info]\r\nTitel=Bench\r\nGUID={6B1E0C52-0BE4-4C3A-9D1E-%s}\r\n[Task]\r\nDesktop=0\r\nStartMenu=0\r\nNoUninstall=1\r\n' \
    "$(printf '%012d' ${#name})" >"$dir/setup/setup.ini"
  "$kvpack" build "$dir/setup" --stub "$stub" -o "$dir/Setup.exe" --product "$dir/product" \
    --level "$level" --no-uninstaller >"$dir/kvpack.log" 2>&1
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

  kv_run=(timed "$dir/kv" "$dir/Setup.exe" /Q "/P:$(winpath "$dir/kv")\\")
  nsis_run=(timed "$dir/nsis" "$dir/NsisSetup.exe" /S "/D=$(winpath "$dir/nsis")")
  "${kv_run[@]}" >/dev/null
  "${nsis_run[@]}" >/dev/null
  : >"$dir/kv.times"
  : >"$dir/nsis.times"
  for _ in $(seq "$runs"); do
    "${kv_run[@]}" >>"$dir/kv.times"
    "${nsis_run[@]}" >>"$dir/nsis.times"
  done
  kv_s=$(median <"$dir/kv.times")
  nsis_s=$(median <"$dir/nsis.times")
  printf '%-6s %6d %10d %10d %10d %7.3f %8.3f %8.3f %7.2f\n' "$name" "$files" "$raw" \
    "$kv_bytes" "$nsis_bytes" "$(echo "$kv_bytes / $nsis_bytes" | bc -l)" "$kv_s" "$nsis_s" \
    "$(echo "$kv_s / $nsis_s" | bc -l)"
  echo "       runs: Kestravon $(tr '\n' ' ' <"$dir/kv.times")| NSIS $(tr '\n' ' ' <"$dir/nsis.times")"
  for side in kv nsis; do
    diff -r "$dir/product" "$dir/$side" >/dev/null 2>&1 || echo "       $side: installed files differ from the product"
  done
done
echo "size_r = Kestravon installer / NSIS installer; time_r = median Kestravon /Q / median NSIS /S"
echo "(wall time of the whole process under Wine, $runs pairs after one warm-up each)"
