#!/usr/bin/env bash
# Draws the built-in header icon (src/res/kestravon.ico): a white arrowhead on a blue disc, at
# 16, 32, 48 and 64 pixels with 32-bit colour, each drawn at 256 pixels and scaled down so that
# the edges stay smooth. The 16 and 32 pixel images are plain bitmaps, which every system reads;
# 48 and 64, which only screens of higher resolution use, are PNG-compressed, as systems since
# Vista read them, to keep the stub small. Run it after changing the picture; the icon file is
# committed. Needs ImageMagick and python3.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:none -fill 'rgb(31,111,178)' -draw 'circle 128,128 128,8' \
        -fill white -draw 'polygon 128,58 186,186 70,186' "$work/big.png"
for size in 16 32 48 64; do
  convert "$work/big.png" -resize ${size}x${size} -depth 8 -strip -define png:color-type=6 "$work/$size.png"
done
convert "$work/16.png" "$work/32.png" "$work/small.ico"
python3 - "$work" "$root/src/res/kestravon.ico" <<'PY'
import struct, sys
work, target = sys.argv[1], sys.argv[2]
small = open(f"{work}/small.ico", "rb").read()
count = struct.unpack("<HHH", small[:6])[2]
images = []  # (width, height, bits, data)
for i in range(count):
    w, h, _, _, _, bits, size, offset = struct.unpack("<BBBBHHII", small[6 + 16 * i:22 + 16 * i])
    images.append((w, h, bits, small[offset:offset + size]))
for size in (48, 64):
    images.append((size, size, 32, open(f"{work}/{size}.png", "rb").read()))
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for w, h, bits, data in images:
    out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bits, len(data), offset)
    offset += len(data)
out += b"".join(data for _, _, _, data in images)
open(target, "wb").write(out)
PY
identify "$root/src/res/kestravon.ico"
