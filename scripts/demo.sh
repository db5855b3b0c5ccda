#!/usr/bin/env bash
# The main job: build the installer stub, the uninstaller, the demo program and kvpack, build
# DemoSetup.exe from examples/demo, install it quietly under Wine and show what was installed
# where; then uninstall it the way the system's programs list does and show that nothing is left.
# KV_WIN32_BUILD and KV_NATIVE_BUILD choose other build folders than the presets' ones.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/bootstrap.sh
# --wizard: the demo's wizard instead of the quiet installation, as pictures of each page.
if [ "${1:-}" = "--wizard" ]; then
  exec bash scripts/screenshots.sh
fi
jobs=$(nproc)

win32=${KV_WIN32_BUILD:-build/win32}
native=${KV_NATIVE_BUILD:-build/native}
if [ -z "${KV_WIN32_BUILD:-}" ]; then
  cmake --preset win32 >/dev/null
else
  cmake -S . -B "$win32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
fi
cmake --build "$win32" -j "$jobs" --target kestravon uninstall DemoApp
if [ -z "${KV_NATIVE_BUILD:-}" ]; then
  cmake --preset native >/dev/null
else
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" -j "$jobs" --target kvpack

# The product folder: the demo's files and the program just built.
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo/product"
cp -r examples/demo/product/. "$demo/product/"
cp "$win32/examples/DemoApp.exe" "$demo/product/"

kvpack="$native/tools/kvpack/kvpack"
"$kvpack" build examples/demo/setup --stub "$win32/kestravon.exe" -o "$demo/DemoSetup.exe" \
  --product "$demo/product" --level max
echo
echo "== DemoSetup.exe: the setup package"
"$kvpack" list "$demo/DemoSetup.exe"
"$kvpack" verify "$demo/DemoSetup.exe"

echo
echo "== installing quietly under Wine"
set +e
scripts/with-display.sh scripts/wine-run.sh "$demo/DemoSetup.exe" /Q
code=$?
set -e
echo "DemoSetup.exe /Q ended with exit code $code"

# What the installation left, as Wine's drive C shows it.
prefix=${KV_WINEPREFIX:-$root/build/wine/prefix}
drive_c="$prefix/drive_c"
echo
echo "== installed files"
# Lists the program directory (in either Program Files) with the words given; false when none.
show_program_dir() {
  local found=1 dir
  for dir in "$drive_c/Program Files/Kestravon Demo" "$drive_c/Program Files (x86)/Kestravon Demo"; do
    [ -e "$dir" ] || continue
    found=0
    echo "$1: C:${dir#"$drive_c"}"
    (cd "$dir" && find . -mindepth 1 | sort | sed 's|^\./|  |')
  done
  return $found
}
show_program_dir "program directory" ||
  echo "program directory C:\\Program Files\\Kestravon Demo: not created"
echo
echo "== shortcuts"
find "$drive_c" "$(dirname "$prefix")/home" -iname 'Kestravon Demo*.lnk' 2>/dev/null | sed "s|^$drive_c|C:|" || true
echo
echo "== installed-programs entry and install record"
guid=$(sed -n 's/^GUID=\([^\r]*\).*/\1/p' examples/demo/setup/setup.ini)
scripts/wine-run.sh reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" 2>/dev/null \
  | tr -d '\r' | sed '/^$/d' || true
record="$drive_c/Program Files/Kestravon Demo/uninstall.dat"
if [ -f "$record" ]; then
  echo "uninstall.dat, first lines:"
  tr -d '\r' <"$record" | head -12 | sed 's/^/  /'
fi

echo
echo "== uninstalling quietly, with the installed-programs entry's command"
command=$(scripts/wine-run.sh reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" \
  /v UninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
echo "UninstallString: $command"
# The command line is the program's quoted path, as the programs list passes it to the system.
program=${command#\"}
program=${program%%\"*}
set +e
scripts/with-display.sh scripts/wine-run.sh "$program" /Q
code=$?
set -e
echo "uninstall.exe /Q ended with exit code $code"
# The uninstaller's working copy removes its starter and the folder once that has ended.
for _ in $(seq 150); do
  [ -e "$drive_c/Program Files/Kestravon Demo" ] || [ -e "$drive_c/Program Files (x86)/Kestravon Demo" ] || break
  sleep 0.2
done

echo
echo "== what is left"
left=0
show_program_dir "program directory still there" && left=1
# Wine keeps the desktop in its home folder; its own menu entries (.desktop files) mirror the
# links for Linux desktops and are not part of the Windows system.
links=$( (find "$drive_c" -iname 'Kestravon Demo*'; find "$(dirname "$prefix")/home" -iname 'Kestravon Demo*.lnk') \
  2>/dev/null | sed "s|^$drive_c|C:|" || true)
if [ -n "$links" ]; then left=1; echo "shortcuts or folders still there:"; echo "$links" | sed 's/^/  /'; fi
if scripts/wine-run.sh reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" >/dev/null 2>&1; then
  left=1
  echo "installed-programs entry still there"
fi
if [ "$left" = 0 ]; then
  echo "nothing is left: no program directory, no shortcuts, no installed-programs entry"
fi
