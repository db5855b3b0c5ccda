#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a few seconds; any crash fails the run.
set -euo pipefail
build=$1
seconds=${2:-20}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shopt -s nullglob
for fuzzer in "$build"/fuzz/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/seeds/$name" ] && seeds=("$here/seeds/$name")
  echo "fuzz: $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 "$corpus" "${seeds[@]}" \
    >"$build/$name.log" 2>&1 || { tail -50 "$build/$name.log"; exit 1; }
done
