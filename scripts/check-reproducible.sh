#!/usr/bin/env bash
# The demo installer, built from the same folders by the native kvpack and by kvpack.exe under
# Wine: with SOURCE_DATE_EPOCH set both give the same bytes, whichever creation-time rule is
# chosen; without it each gives the same bytes twice, and with the default rule both agree.
# Needs the native and Win32 builds (KV_NATIVE_BUILD and KV_WIN32_BUILD choose other folders)
# and a display for Wine (scripts/with-display.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
native=${KV_NATIVE_BUILD:-build/native}
win32=${KV_WIN32_BUILD:-build/win32}
kvpack="$native/tools/kvpack/kvpack"
kvpack_exe="$win32/tools/kvpack/kvpack.exe"
for file in "$kvpack" "$kvpack_exe" "$win32/kestravon.exe" "$win32/examples/DemoApp.exe"; do
  [ -f "$file" ] || { echo "check-reproducible: $file is missing; build first" >&2; exit 1; }
done

# Inside the tree, so that Wine reaches it by the same relative path as Linux.
mkdir -p build
work=$(mktemp -d build/reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The product folder as scripts/demo.sh makes it.
mkdir -p "$work/product"
cp -r examples/demo/product/. "$work/product/"
cp "$win32/examples/DemoApp.exe" "$work/product/"

# build NAME PROGRAM [OPTIONS...]: the demo setup into $work/NAME.exe
build() {
  local name=$1 program=$2
  shift 2
  local command=("$kvpack")
  [ "$program" = native ] || command=(scripts/wine-run.sh "$kvpack_exe")
  "${command[@]}" build examples/demo/setup --stub "$win32/kestravon.exe" \
    -o "$work/$name.exe" --product "$work/product" --level max "$@" >/dev/null
}

same() {
  if cmp -s "$work/$1.exe" "$work/$2.exe"; then
    echo "same bytes: $1.exe $2.exe ($3)"
  else
    echo "check-reproducible: $1.exe and $2.exe differ ($3)" >&2
    cmp "$work/$1.exe" "$work/$2.exe" | head -1 >&2 || true
    exit 1
  fi
}

# Every entry of a package stores the same last-write time.
all_at() {
  local package=$1 when=$2 other
  other=$("$kvpack" list "$package" | tail -n +2 | grep -v "  $when  " || true)
  if [ -n "$other" ]; then
    echo "check-reproducible: $package has times other than $when:" >&2
    echo "$other" >&2
    exit 1
  fi
}

unset SOURCE_DATE_EPOCH
build native-1 native
build native-2 native
build wine-1 wine
build wine-2 wine
same native-1 native-2 "native kvpack twice"
same wine-1 wine-2 "kvpack.exe twice"
same native-1 wine-1 "native and Wine, default creation time"

# An epoch before every file here: every stored time becomes it.
export SOURCE_DATE_EPOCH=946684800
for rule in write source; do
  build "native-epoch-$rule" native --creation-time "$rule"
  build "wine-epoch-$rule" wine "--creation-time=$rule"
  same "native-epoch-$rule" "wine-epoch-$rule" "native and Wine, SOURCE_DATE_EPOCH, creation time $rule"
done
"$kvpack" extract "$work/native-epoch-source.exe" "$work/unpacked" >/dev/null
all_at "$work/native-epoch-source.exe" "2000-01-01 00:00:00"
all_at "$work/unpacked/setup.pck" "2000-01-01 00:00:00"
echo "every stored time is SOURCE_DATE_EPOCH's"
