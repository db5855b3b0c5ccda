#!/usr/bin/env bash
# Checks that the loader of a packed program (section .kvload) is self-contained: it runs before
# the program's other sections are unpacked, so every address its code names must lie in the
# headers, in .kvload itself or in the import table (.idata).
#   check-loader.sh PROGRAM
set -euo pipefail
program=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

base=$("$objdump" -p "$program" | awk '$1 == "ImageBase" { print $2 }')
headers=$("$objdump" -p "$program" | awk '$1 == "SizeOfHeaders" { print $2 }')
image=$("$objdump" -p "$program" | awk '$1 == "SizeOfImage" { print $2 }')
# Allowed ranges as "start end" pairs, in hexadecimal without 0x.
ranges=$("$objdump" -h "$program" | awk '$2 == ".kvload" || $2 == ".idata" { print $4, $3 }')
[[ -n $ranges ]] && "$objdump" -h "$program" | grep -q ' \.kvload ' || {
  echo "check-loader: $program has no .kvload section" >&2
  exit 1
}

"$objdump" -d -j .kvload "$program" |
  awk -v base="$base" -v headers="$headers" -v image="$image" -v ranges="$ranges" -v program="$program" '
    function hex(s,   i, c, v) {
      v = 0
      s = tolower(s)
      sub(/^0x/, "", s)
      for (i = 1; i <= length(s); i++) {
        c = index("0123456789abcdef", substr(s, i, 1)) - 1
        v = v * 16 + c
      }
      return v
    }
    BEGIN {
      lo = hex(base); hi = lo + hex(image)
      allowed[0] = lo; allowedEnd[0] = lo + hex(headers); n = 1
      split(ranges, r, /[ \n]+/)
      for (i = 1; i in r; i += 2) if (r[i] != "") { allowed[n] = hex(r[i]); allowedEnd[n] = hex(r[i]) + hex(r[i + 1]); n++ }
    }
    /^ +[0-9a-f]+:\t/ {
      text = $0
      sub(/^[^\t]*\t[^\t]*\t/, "", text)   # the instruction, without address and bytes
      # With symbols, objdump writes a branch target as bare hexadecimal: "call   401000 <_f>".
      if (text ~ /^(call|j[a-z]+)l?[ \t]+[0-9a-f]+( |$)/) sub(/[ \t]+/, " 0x", text)
      while (match(text, /0x[0-9a-f]+/)) {
        v = hex(substr(text, RSTART, RLENGTH))
        text = substr(text, RSTART + RLENGTH)
        if (v < lo || v >= hi) continue
        ok = 0
        for (i = 0; i < n; i++) if (v >= allowed[i] && v < allowedEnd[i]) ok = 1
        if (!ok) { printf "check-loader: %s: the loader reaches outside itself: %s\n", program, $0; bad = 1 }
      }
    }
    END { exit bad }' >&2
