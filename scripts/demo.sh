#!/usr/bin/env bash
# The main job: build the installer stub and kvpack, build DemoSetup.exe from examples/demo,
# install it quietly under Wine and show what was installed where.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/bootstrap.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target kestravon
scripts/with-display.sh scripts/wine-run.sh build/win32/kestravon.exe /Q
echo "kestravon.exe ran quietly; exit code $?"
