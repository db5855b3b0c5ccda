#!/usr/bin/env bash
# The toolkit as a vendor gets it: cmake --install of this build into a prefix, then the installed
# kvpack.exe makes a setup folder (init), finds nothing wrong in it (check) and builds an
# installer without being told where the stub is (build); the installer installs quietly under
# Wine, and the uninstaller it delivered removes the product again. A kvpack.exe with no stub
# near it says where it looked.
#   toolkit_install_test.sh BUILD_FOLDER WORK_FOLDER
set -euo pipefail
build=$(realpath "$1") work=$(realpath -m "$2")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
run_wine() { "$root/scripts/wine-run.sh" "$@"; }
win() { local p=${1//\//\\}; echo "Z:$p"; }

rm -rf "$work"
mkdir -p "$work/temp" "$work/product/docs"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for file in bin/kvpack.exe share/kestravon/kestravon.exe share/kestravon/uninstall.exe \
            share/doc/kestravon/README.md share/doc/kestravon/setup-ini.md \
            share/doc/kestravon/language-files.md share/doc/kestravon/command-line.md \
            share/doc/kestravon/kvpack.md share/kestravon/examples/cmake-project/CMakeLists.txt; do
  [ -f "$prefix/$file" ] || fail "cmake --install did not make $file"
done
kvpack=$prefix/bin/kvpack.exe

# One version: kvpack's, and the version resources of the stub and the uninstaller.
version=$(run_wine "$kvpack" --version | tr -d '\r')
[[ "$version" =~ ^kvpack\ ([0-9]+\.[0-9]+\.[0-9]+)\ \(Kestravon\)$ ]] || fail "kvpack --version said: $version"
number=${BASH_REMATCH[1]}
for program in kestravon.exe uninstall.exe; do
  resource=$(strings -el "$prefix/share/kestravon/$program")
  grep -qx "$number" <<<"$resource" || fail "$program: no version $number in its version resource"
  grep -A1 -x "ProductName" <<<"$resource" | grep -qx "Kestravon" || fail "$program: product name is not Kestravon"
done

# init, check, build without --stub.
run_wine "$kvpack" init "$(win "$work/setup")" >"$work/init.log" || { cat "$work/init.log"; fail "kvpack init"; }
printf 'MZ not really a program\r\n' >"$work/product/MyProduct.exe"
printf 'the manual\r\n' >"$work/product/docs/manual.txt"
run_wine "$kvpack" check "$(win "$work/setup")" --product "$(win "$work/product")" >"$work/check.log" 2>&1 \
  || { cat "$work/check.log"; fail "kvpack check found errors in a fresh setup folder"; }
grep -q "no errors, 0 warnings" "$work/check.log" || { cat "$work/check.log"; fail "kvpack check: $(cat "$work/check.log")"; }
run_wine "$kvpack" build "$(win "$work/setup")" --product "$(win "$work/product")" -o "$(win "$work/Setup.exe")" \
  >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "kvpack build"; }
grep -qi "^stub: .*share.kestravon.kestravon.exe" "$work/build.log" || { cat "$work/build.log"; fail "build did not say which stub it took"; }
grep -q "added uninstall.exe" "$work/build.log" || { cat "$work/build.log"; fail "the uninstaller beside the stub was not added"; }
cmp -s -n "$(stat -c %s "$prefix/share/kestravon/kestravon.exe")" "$prefix/share/kestravon/kestravon.exe" "$work/Setup.exe" \
  || fail "Setup.exe does not start with the installed stub"

# The installer works: quietly into a folder of the test's own.
code=0
run_wine cmd /c "set TMP=$(win "$work/temp")&& set TEMP=$(win "$work/temp")&& $(win "$work/Setup.exe") /Q /P:$(win "$work/Program")" \
  >/dev/null 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "Setup.exe /Q exited with $code"
cmp -s "$work/Program/docs/manual.txt" "$work/product/docs/manual.txt" || fail "the product was not installed"
[ -f "$work/Program/uninstall.exe" ] || fail "no uninstall.exe installed"
[ -z "$(ls -A "$work/temp")" ] || fail "temporary folder left: $(ls "$work/temp")"

# Its uninstaller removes it again, shortcuts included.
code=0
run_wine "$work/Program/uninstall.exe" /Q >/dev/null 2>&1 || code=$?
# The uninstaller's working copy removes the folder once the first program has ended.
for _ in $(seq 150); do [ -e "$work/Program" ] || break; sleep 0.2; done
[ "$code" -eq 0 ] || fail "uninstall.exe /Q exited with $code"
[ ! -e "$work/Program" ] || fail "program folder left: $(ls -R "$work/Program")"

# A kvpack.exe without a stub near it names the places it looked at.
mkdir -p "$work/lonely"
cp "$kvpack" "$work/lonely/kvpack.exe"
code=0
run_wine "$work/lonely/kvpack.exe" build "$(win "$work/setup")" -o "$(win "$work/Lonely.exe")" >"$work/lonely.log" 2>&1 || code=$?
[ "$code" -ne 0 ] || fail "kvpack built without a stub"
grep -qi "looked for .*lonely.kestravon.exe and .*share.kestravon.kestravon.exe" "$work/lonely.log" \
  || fail "no stub found, but the message does not say where kvpack looked: $(cat "$work/lonely.log")"
[ ! -e "$work/Lonely.exe" ] || fail "an installer was written without a stub"

echo "toolkit: installed, init + check + build without --stub, installed and uninstalled under Wine"
