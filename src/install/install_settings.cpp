/*
 * Keeps the wizard's three choices as registry text under the key that InstallSettingsKey builds
 * from the descriptor GUID in g_run. The wizard reads them back through ReadInstallSettings on a
 * later run of the same product.
 */
#include "install/install_settings.h"

#include <windows.h>

#include "platform/registry.h"
#include "platform/run_state.h"

InstallSettings ReadInstallSettings() {
  std::string key = InstallSettingsKey(g_run.setup.guid);
  InstallSettings saved;
  saved.installDir = ReadRegistryText(HKEY_CURRENT_USER, key, "InstallDir");
  saved.startMenu = ReadRegistryText(HKEY_CURRENT_USER, key, "StartMenu");
  saved.desktopIcon = ReadRegistryText(HKEY_CURRENT_USER, key, "DesktopIcon");
  return saved;
}

void WriteInstallSettings(const std::string& installDir, const std::string& startMenu,
                          bool desktopIcon) {
  if (g_run.setup.guid.empty()) return;
  std::string key = InstallSettingsKey(g_run.setup.guid);
  WriteRegistryText(HKEY_CURRENT_USER, key, "InstallDir", installDir);
  WriteRegistryText(HKEY_CURRENT_USER, key, "StartMenu", startMenu);
  // The choice is stored as the text "1" or "0", not as a number.
  WriteRegistryText(HKEY_CURRENT_USER, key, "DesktopIcon", desktopIcon ? "1" : "0");
}
