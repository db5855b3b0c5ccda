#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The installer's folders are
# layered core <- platform <- ui <- package <- install <- wizard <- setup (the entry point on top);
# the uninstaller uses core, platform and ui; kvpack uses core only; core makes no system calls.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

rank() {
  case "$1" in
    core) echo 0 ;; platform) echo 1 ;; ui) echo 2 ;; package) echo 3 ;; install) echo 4 ;;
    wizard) echo 5 ;; setup) echo 6 ;; *) echo -1 ;;
  esac
}

# May a file of folder $1 include a header of folder $2?
allowed() {
  local from=$1 to=$2
  case "$from" in
    uninstall) [[ $to == core || $to == platform || $to == ui || $to == uninstall ]] ;;
    kvpack) [[ $to == core ]] ;;
    *) local a b
       a=$(rank "$from"); b=$(rank "$to")
       [[ $a -ge 0 && $b -ge 0 && $b -le $a ]] ;;
  esac
}

faults=0
while IFS= read -r file; do
  case "$file" in
    src/*) from=${file#src/}; from=${from%%/*} ;;
    tools/kvpack/*) from=kvpack ;;
    *) continue ;;
  esac
  while IFS=: read -r line header; do
    to=${header%%/*}
    [[ $header == */* ]] || continue  # a header of the same folder (kvpack's own)
    if ! allowed "$from" "$to"; then
      echo "$file:$line: $from includes $header"
      faults=$((faults + 1))
    fi
  done < <(grep -n -o -E '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"/\1:\2/')
  if [[ $from == core ]] && grep -q -E '^#include <windows\.h>' "$file"; then
    echo "$file: core includes <windows.h>"
    faults=$((faults + 1))
  fi
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'tools/kvpack/*.h' 'tools/kvpack/*.cpp'; git ls-files --others --exclude-standard 'src/*.h' 'src/*.cpp' 'tools/kvpack/*')

if [[ $faults -gt 0 ]]; then
  echo "check-layers: $faults include(s) run against the layering" >&2
  exit 1
fi
echo "check-layers: every include points down"
