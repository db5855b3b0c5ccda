#!/usr/bin/env bash
# Pictures of the real windows for the README: the demo's wizard page by page, the choosers, the
# login window, and one wizard page at 96 and at 144 DPI. The end-to-end tests that drive those
# windows take them (as .bmp files in build/win32/screenshots); here they become small PNG files
# in docs/screenshots.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/bootstrap.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target e2e_wizard_test e2e_choosers_login_test \
  kestravon kestravon-seams uninstall kvhelper kvpack DemoApp >/dev/null

shots=build/win32/screenshots
rm -rf "$shots"
run() { (cd build/win32 && "$root/scripts/wine-run.sh" "$@" >/dev/null 2>&1) || true; }
scripts/with-display.sh bash -c "
  $(declare -f run); root='$root'
  run ./e2e_wizard_test.exe --gtest_filter='Wizard.DemoSetupWalksToFinish:WizardLayout.*'
  KV_DPI=144 run ./e2e_wizard_test.exe --gtest_filter='WizardLayout.*'
  run ./e2e_choosers_login_test.exe \
    --gtest_filter='Choosers.*:Login.FailedLogonTriesAgainAndALoginCarriesTheInstallation'
"

mkdir -p docs/screenshots
for name in demo-1-welcome demo-2-licence demo-3-settings demo-4-information demo-5-installed \
            start-menu-chooser language-chooser login wizard-dpi96 wizard-dpi144; do
  if [ ! -f "$shots/$name.bmp" ]; then
    echo "screenshots: $name was not taken" >&2
    exit 1
  fi
  convert "$shots/$name.bmp" -strip -colors 128 "docs/screenshots/$name.png"
done
ls -l docs/screenshots
