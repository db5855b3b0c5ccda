#!/usr/bin/env bash
# Memory benchmark: the peak working set of a quiet installation (/Q) under Wine, for each corpus
# of bench/install_corpus.sh and for a product of one small file (what Wine and the stub take
# whatever the product). The difference is what the installation itself holds; it is printed
# beside the bound it should stay within: the largest entry's stored plus unpacked size, plus
# 1 MiB. Wine reports a process's working set from the system's resident set, which GNU time
# reads as the maximum resident size. KV_RUNS runs of each (default 3), the median printed.
# KV_WIN32_BUILD and KV_NATIVE_BUILD choose the build folders; KV_CORPORA the corpora.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-display.sh bash "$0" "$@"; fi

runs=${KV_RUNS:-3}
corpora=${KV_CORPORA:-dlls tree}
[ -x /usr/bin/time ] || { echo "GNU time is missing (apt-get install time)"; exit 1; }
source bench/installer_tools.sh
work=$root/build/bench-memory
rm -rf "$work"
mkdir -p "$work"

# Largest stored + unpacked size of an entry in a package listing.
largest_entry() { "$kvpack" list "$1" | awk '$1 == "file" && $3 + $4 > max { max = $3 + $4 } END { print max + 0 }'; }

# Median peak resident size in KiB of the quiet installation of `dir`'s Setup.exe.
peak_kib() {
  local dir=$1
  for _ in $(seq "$runs"); do
    rm -rf "$dir/installed"
    /usr/bin/time -f %M -o "$dir/peak" scripts/wine-run.sh "$dir/Setup.exe" /Q \
      "/P:$(winpath "$dir/installed")\\" >/dev/null 2>&1 || true
    cat "$dir/peak"
  done | median
}

build() {
  local dir=$1
  mkdir -p "$dir/setup"
  printf '[Settings]\r\nProgExe=none.exe\r\n[Info]\r\nTitel=Bench\r\nGUID={6B1E0C52-0BE4-4C3A-9D1E-%012d}\r\n[Task]\r\nDesktop=0\r\nStartMenu=0\r\n' \
    "${#dir}" >"$dir/setup/setup.ini"
  "$kvpack" build "$dir/setup" --stub "$stub" -o "$dir/Setup.exe" \
    --product "$dir/product" --no-uninstaller >"$dir/kvpack.log" 2>&1
}

mkdir -p "$work/small/product"
printf 'one small file\r\n' >"$work/small/product/readme.txt"
build "$work/small"
base=$(peak_kib "$work/small")
printf '%-6s %12s %12s %12s %12s %7s\n' corpus peak_kib base_kib install_kib bound_kib ratio
for name in $corpora; do
  dir=$work/$name
  bash bench/install_corpus.sh "$name" "$dir/product"
  build "$dir"
  mkdir -p "$dir/setup-package"
  "$kvpack" extract "$dir/Setup.exe" "$dir/setup-package" >/dev/null
  largest=$(largest_entry "$dir/Setup.exe")
  inner=$(largest_entry "$dir/setup-package/setup.pck")
  [ "$inner" -gt "$largest" ] && largest=$inner
  bound=$((largest / 1024 + 1024))
  peak=$(peak_kib "$dir")
  own=$((peak - base))
  printf '%-6s %12d %12d %12d %12d %7.2f\n' "$name" "$peak" "$base" "$own" "$bound" \
    "$(echo "$own / $bound" | bc -l)"
done
echo "install_kib = peak - base: what the installation holds beyond Wine and the stub;"
echo "bound_kib = largest entry's stored + unpacked size + 1 MiB; ratio = install_kib / bound_kib"
