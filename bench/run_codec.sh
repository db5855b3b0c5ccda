#!/usr/bin/env bash
# Builds the codec benchmark natively (optimised) and runs it on the fixed corpus.
#   bench/run_codec.sh [build-folder]     (default build/bench-native)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/bench-native}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target codec_bench >/dev/null
list=$(mktemp)
trap 'rm -f "$list"' EXIT
bash "$root/bench/pe_corpus.sh" >"$list"
"$build/bench/codec_bench" "@$list"
