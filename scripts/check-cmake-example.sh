#!/usr/bin/env bash
# The CMake recipe examples/cmake-project, as a vendor runs it: configure, build its `installer`
# target (cmake --install into a staging folder, then kvpack build --strict), and install the
# installer it made quietly under Wine, then uninstall it. Uses the native kvpack and the stub of
# the Win32 build (KV_NATIVE_BUILD and KV_WIN32_BUILD choose other build folders); needs a
# display for Wine (scripts/with-display.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
native=${KV_NATIVE_BUILD:-build/native}
win32=${KV_WIN32_BUILD:-build/win32}
kvpack=$(realpath "$native/tools/kvpack/kvpack")
stub=$(realpath "$win32/kestravon.exe")
work=$root/build/cmake-example
fail() { echo "check-cmake-example: $*" >&2; exit 1; }
# A Unix path as Win32 programs see it (Wine's drive Z: is the root).
win() { local p=${1//\//\\}; echo "Z:$p"; }

rm -rf "$work"
mkdir -p "$work/temp"
cmake -S examples/cmake-project -B "$work/build" -DKVPACK="$kvpack" -DKESTRAVON_STUB="$stub" >/dev/null
cmake --build "$work/build" --target installer >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the installer target failed"; }
setup=$work/build/HelloSetup.exe
[ -f "$setup" ] || fail "no HelloSetup.exe"
if grep -q "warning:\|error:" "$work/build.log"; then cat "$work/build.log"; fail "kvpack check found something"; fi
"$kvpack" verify "$setup" >/dev/null

# Installed quietly into a folder of its own, with its own temporary folder; the user task wrote
# the project's version into the registry.
program=$work/Program
code=0
scripts/wine-run.sh cmd /c "set TMP=$(win "$work/temp")&& set TEMP=$(win "$work/temp")&& $(win "$setup") /Q /P:$(win "$program")" >/dev/null 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "HelloSetup.exe /Q exited with $code"
[ -f "$program/hello.cmd" ] && [ -f "$program/doc/manual.txt" ] || fail "the product's files are not installed: $(ls -R "$program" 2>&1)"
scripts/wine-run.sh reg query 'HKCU\Software\Kestravon Examples\Hello' /v Version 2>/dev/null | grep -q "1.2.0" \
  || fail "the user task's registry value is missing"

# And removed again by the uninstaller that kvpack delivered.
code=0
scripts/wine-run.sh "$program/uninstall.exe" /Q >/dev/null 2>&1 || code=$?
# The uninstaller's working copy removes the folder once the first program has ended.
for _ in $(seq 150); do [ -e "$program" ] || break; sleep 0.2; done
[ "$code" -eq 0 ] || fail "uninstall.exe /Q exited with $code"
[ ! -e "$program" ] || fail "the program folder is left: $(ls -R "$program")"
if scripts/wine-run.sh reg query 'HKCU\Software\Kestravon Examples\Hello' /v Version >/dev/null 2>&1; then
  fail "the registry value is left"
fi
echo "cmake example: HelloSetup.exe built by the installer target, installed and uninstalled"
