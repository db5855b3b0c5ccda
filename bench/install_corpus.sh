#!/usr/bin/env bash
# Copies a benchmark corpus into a folder: always the same selection on the same system.
#   install_corpus.sh dlls DIR   Wine's own i386 DLLs in name order, the first 100 MiB
#   install_corpus.sh tree DIR   a source-like tree of small files, 30 MiB and at least 5,000
#                                files: CMake's modules and help (texts), NSIS's data (texts,
#                                bitmaps, icons, small programs and DLLs), an icon theme (PNG),
#                                then the MinGW headers, each in name order
# Only names that Windows takes unchanged are copied (letters, digits, ". _ + -", paths below
# 120 characters, no two differing only in case).
set -euo pipefail
kind=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"

case "$kind" in
  dlls)
    pe_dir=${KV_PE_DIR:-/usr/lib/i386-linux-gnu/wine/i386-windows}
    find "$pe_dir" -maxdepth 1 -type f -name '*.dll' -printf '%s %f\n' | LC_ALL=C sort -k2 |
      awk -v limit=$((100 << 20)) 'sum < limit { sum += $1; print $2 }' |
      while read -r f; do cp -p "$pe_dir/$f" "$dir/"; done
    ;;
  tree)
    roots=()
    for r in /usr/share/cmake-* /usr/share/nsis /usr/share/icons/Adwaita /usr/share/mingw-w64/include; do
      [ -d "$r" ] && roots+=("$r")
    done
    for r in "${roots[@]}"; do
      (cd "$r" && find . -type f -printf '%s %P\n' | LC_ALL=C sort -k2 | sed "s|^\([0-9]*\) |\1 $(basename "$r")/|")
    done | awk -v limit=$((30 << 20)) '
      { name = substr($0, length($1) + 2) }
      full || length(name) >= 120 || name !~ /^[A-Za-z0-9._+\/-]+$/ || seen[tolower(name)]++ { next }
      { sum += $1; n++; print name; full = sum >= limit && n >= 5000 }' >"$dir.list"
    # The first component of each listed path is a root's base name.
    for r in "${roots[@]}"; do
      base=$(basename "$r")
      sed -n "s|^$base/||p" "$dir.list" >"$dir.part"
      [ -s "$dir.part" ] || continue
      mkdir -p "$dir/$base"
      (cd "$r" && xargs -d '\n' cp -p --parents -t "$dir/$base" <"$dir.part")
    done
    rm -f "$dir.list" "$dir.part"
    ;;
  *)
    echo "usage: $0 dlls|tree DIR" >&2
    exit 2
    ;;
esac
