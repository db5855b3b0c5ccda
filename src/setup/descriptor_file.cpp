#include "setup/descriptor_file.h"

#include "install/folders.h"
#include "setup/ini_file.h"
#include "setup/run_state.h"

void ReadDescriptorFirstPass() {
  OpenIniFile(g_run.descriptorPath);
  ReadFirstPass(OpenIniDocument(), g_run.setup);
  CloseIniFile();
}

void ReadDescriptorSecondPass() {
  InstallSettings saved = ReadInstallSettings();
  OpenIniFile(g_run.descriptorPath);
  ReadSecondPass(OpenIniDocument(), g_run.setup, saved, g_run.programDirSwitch,
                 g_run.startMenuSwitch, ResolveFolder);
  CloseIniFile();
  g_run.startRequest = g_run.setup.startProg != 0;
  g_run.restartRequest = g_run.setup.reboot != 0;
}

void ReadDescriptorAtInstall() {
  OpenIniFile(g_run.descriptorPath);
  ReadInstallTimeValues(OpenIniDocument(), g_run.setup);
  CloseIniFile();
}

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
  WriteRegistryText(HKEY_CURRENT_USER, key, "DesktopIcon", desktopIcon ? "1" : "0");
}
