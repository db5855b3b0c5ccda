#!/usr/bin/env bash
# Prints the codec benchmark's corpus, one path a line, always the same selection on the same
# system: every fifth of Wine's own i386 PE files below 8 MB in name order (about 95 MB), then a
# few text files and a few files that are already compressed. Missing files are left out.
set -u
pe_dir=${KV_PE_DIR:-/usr/lib/i386-linux-gnu/wine/i386-windows}
if [ -d "$pe_dir" ]; then
  find "$pe_dir" -maxdepth 1 -type f \( -name '*.dll' -o -name '*.exe' -o -name '*.drv' -o -name '*.sys' \) \
    -size -8M -printf '%f\n' | LC_ALL=C sort | awk -v d="$pe_dir" 'NR % 5 == 1 { print d "/" $0 }'
fi
for f in /usr/share/common-licenses/GPL-3 /usr/share/common-licenses/Apache-2.0 \
         /usr/include/zlib.h /usr/include/lzma/container.h; do
  [ -f "$f" ] && echo "$f"
done
# Already compressed: a few Debian changelogs in name order.
find /usr/share/doc -maxdepth 2 -name 'changelog.Debian.gz' -size +4k 2>/dev/null | LC_ALL=C sort | head -3
