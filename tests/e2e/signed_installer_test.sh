#!/usr/bin/env bash
# A setup signed after building, as a vendor signs it: osslsigncode with a throw-away certificate
# accepts its signature, kvpack lists and verifies it, and it installs under Wine. A signed stub is
# refused by kvpack, and a signed setup with bytes after its certificate table is refused by the
# installer itself.
#   signed_installer_test.sh KVPACK_EXE KESTRAVON_EXE WORK_FOLDER
set -euo pipefail
kvpack=$(realpath "$1") stub=$(realpath "$2") work=$(realpath -m "$3")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
run_wine() { "$root/scripts/wine-run.sh" "$@"; }
# A Unix path as the Win32 programs see it (Wine's drive Z: is the root).
win() { local p=${1//\//\\}; echo "Z:$p"; }
# Runs an installer with its own temporary folder (Wine takes TMP and TEMP from its registry, not
# from the Unix environment); prints its exit code.
# The paths hold no blanks, so nothing inside the command needs quotes.
install() {
  local code=0 temp
  temp=$(win "$work/temp")
  run_wine cmd /c "set TMP=$temp&& set TEMP=$temp&& $(win "$1") $2" >/dev/null 2>&1 || code=$?
  echo "$code"
}

rm -rf "$work"
mkdir -p "$work/setup" "$work/product/docs" "$work/temp"
cd "$work"
printf '[Settings]\r\nProgExe=app.txt\r\n[Info]\r\nTitel=Signed Setup\r\nVersion=1.0\r\n[Task]\r\nDesktop=0\r\nStartMenu=0\r\nNoUninstall=1\r\n[UserTask]\r\nAfterSetup=after.bat\r\n' \
  > setup/setup.ini
# AfterSetup tells where it ran from: the installer's temporary folder.
printf '@echo %%~dp0>"%s"\r\n' "$(win "$work/after.txt")" > setup/after.bat
printf 'signed product\r\n' > product/app.txt
head -c 20000 /dev/zero | tr '\0' 'k' > product/docs/long.txt

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Kestravon Test Signing" >/dev/null 2>&1
sign() { osslsigncode sign -certs cert.pem -key key.pem -n "Kestravon test" -in "$1" -out "$2" >/dev/null; }

run_wine "$kvpack" build "$(win "$work/setup")" --stub "$(win "$stub")" -o "$(win "$work/Setup.exe")" \
  --product "$(win "$work/product")" >/dev/null
sign Setup.exe Signed.exe
osslsigncode verify -CAfile cert.pem -in Signed.exe >verify.log 2>&1 || { cat verify.log; fail "osslsigncode verify"; }
grep -q "Signature verification: ok" verify.log || fail "signature not verified"

run_wine "$kvpack" list "$(win "$work/Signed.exe")" >list.log
grep -q "^signed: certificate table of" list.log || { cat list.log; fail "kvpack list: no certificate table"; }
grep -q "setup.pck" list.log || fail "kvpack list: no setup.pck"
run_wine "$kvpack" verify "$(win "$work/Signed.exe")" >verify-kvpack.log || fail "kvpack verify"
grep -q "^OK:" verify-kvpack.log || fail "kvpack verify said: $(cat verify-kvpack.log)"

# The signed setup installs; its temporary folder is removed.
code=$(install "$work/Signed.exe" "/Q /P:$(win "$work/Program")")
[ "$code" -eq 0 ] || fail "signed setup exited with $code"
[ "$(cat Program/app.txt)" = "$(cat product/app.txt)" ] || fail "app.txt not installed"
cmp -s Program/docs/long.txt product/docs/long.txt || fail "docs/long.txt not installed"
grep -qF "$(win "$work/temp")\{" after.txt || fail "AfterSetup did not run from the temporary folder: $(cat after.txt)"
[ -z "$(ls -A temp)" ] || fail "temporary folder left: $(ls temp)"

# The execution level of the installer's manifest, for each value of --elevation and by default:
# only the installer's copy of the stub changes, and it still signs, verifies and installs.
level_of() { grep -aoE 'requestedExecutionLevel level="[A-Za-z]+" +uiAccess="false"' "$1" | sed 's/.*level="\([A-Za-z]*\)".*/\1/'; }
stub_sum=$(sha256sum <"$stub")
for level in default asInvoker highestAvailable requireAdministrator; do
  option=()
  [ "$level" = default ] || option=(--elevation "$level")
  run_wine "$kvpack" build "$(win "$work/setup")" --stub "$(win "$stub")" -o "$(win "$work/Level.exe")" \
    --product "$(win "$work/product")" "${option[@]}" >/dev/null
  want=$level
  [ "$level" = default ] && want=highestAvailable
  [ "$(level_of Level.exe)" = "$want" ] || fail "--elevation $level: the manifest asks for '$(level_of Level.exe)'"
  [ "$(stat -c %s Level.exe)" -eq "$(stat -c %s Setup.exe)" ] || fail "--elevation $level changed the installer's size"
done
[ "$(sha256sum <"$stub")" = "$stub_sum" ] || fail "--elevation changed the stub file itself"
sign Level.exe SignedLevel.exe
osslsigncode verify -CAfile cert.pem -in SignedLevel.exe >verify-level.log 2>&1 || { cat verify-level.log; fail "osslsigncode verify (requireAdministrator)"; }
grep -q "Signature verification: ok" verify-level.log || fail "signature of the requireAdministrator installer not verified"
code=$(install "$work/SignedLevel.exe" "/Q /P:$(win "$work/ProgramAdmin")")
[ "$code" -eq 0 ] || fail "the signed requireAdministrator installer exited with $code"
[ "$(cat ProgramAdmin/app.txt)" = "$(cat product/app.txt)" ] || fail "the requireAdministrator installer installed nothing"

# Bytes after the certificate table: not the signed file any more, and not a package either.
cp Signed.exe Appended.exe
printf 'x' >>Appended.exe
code=$(install "$work/Appended.exe" "/Q /P:$(win "$work/Program2")")
[ "$code" -eq 2 ] || fail "setup with bytes after its signature exited with $code, not 2"
[ ! -e Program2 ] || fail "setup with bytes after its signature installed"

# A signed stub: appending to it would break its signature.
sign "$stub" SignedStub.exe
code=0
run_wine "$kvpack" build "$(win "$work/setup")" --stub "$(win "$work/SignedStub.exe")" \
  -o "$(win "$work/Broken.exe")" 2>refuse.log >/dev/null || code=$?
[ "$code" -ne 0 ] || fail "kvpack appended to a signed stub"
grep -q "signed" refuse.log || fail "kvpack's refusal does not say why: $(cat refuse.log)"
[ ! -e Broken.exe ] || fail "kvpack wrote a setup from a signed stub"

echo "signed installer: signature verified, listed, installed; every execution level written, signed and installed; signed stub and appended bytes refused"
