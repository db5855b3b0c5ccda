#!/usr/bin/env bash
# Prints what a Win32 program of ours is made of, after each build: its size, its sections, and
# the biggest functions and data as its linker map lists them.
#   size-report.sh PROGRAM MAP [COUNT]
set -euo pipefail
program=$1
map=$2
count=${3:-12}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
cxxfilt=c++filt
command -v c++filt >/dev/null || cxxfilt=cat

echo "$(basename "$program"): $(stat -c %s "$program") bytes"
"$objdump" -h "$program" | awk '$1 ~ /^[0-9]+$/ { printf "  %-8s %6d bytes\n", $2, ("0x" $3) + 0 }' \
  2>/dev/null || true

# Input sections placed in the program: a name line (".text$_Z..."), then address and size,
# either on the same line or on the next when the name is long.
awk '
  /^Linker script and memory map/ { placed = 1; next }
  !placed { next }
  /^ \.(text|rdata|data)\$[^ ]+$/ { name = $1; next }
  /^ \.(text|rdata|data)\$[^ ]+ +0x/ { name = $1; $1 = ""; sub(/^ +/, "") }
  name != "" && /^ *0x[0-9a-f]+ +0x[0-9a-f]+ / {
    if ($1 != "0x00000000") print $2, name
    name = ""
    next
  }
  { name = "" }' "$map" |
  while read -r size name; do
    symbol=${name#*\$}
    printf '%d %s %s\n' "$((size))" "${name%%\$*}" "$symbol"
  done | sort -rn | awk -v n="$count" 'NR <= n' |
  while read -r size section symbol; do
    shown=$(echo "$symbol" | sed 's/\.\(isra\|part\|constprop\|lto_priv\)\.[0-9]*//g' | "$cxxfilt" |
      sed -e 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' \
          -e 's/std::basic_string_view<char, std::char_traits<char> >/std::string_view/g' \
          -e 's/\[abi:cxx11\]//g')
    printf '  %6d %-7s %s\n' "$size" "$section" "${shown:0:110}"
  done
