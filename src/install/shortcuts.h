#pragma once
// Shell shortcuts (.lnk files): the one operation that writes them, and the product's set of
// start-menu shortcuts read from the [StartMenue] group of the setup descriptor.
#include <cstdint>
#include <string>
#include <string_view>

// Writes (or overwrites) the link file through the shell's link object. An icon file of exactly
// "|" stands for the target; an icon index of -1 for 0. The link file's folder is not created.
// True when the link was saved.
bool CreateShortcut(const std::string& target, const std::string& linkFile,
                    const std::string& workingFolder, const std::string& arguments,
                    int showCommand, const std::string& description, int hotKey,
                    const std::string& iconFile, int iconIndex);

// The icon file of internet shortcuts: url.dll in the system folder.
std::string UrlIconFile();

// File name of a start-menu link named by an interface text: the text without surrounding blanks,
// followed by ".lnk". The uninstall record names the same links with it.
std::string LinkNameFromText(std::string_view group, std::string_view key);

// The [StartMenue] group of the setup descriptor, read afresh each time it is needed. Opens the
// descriptor, so no other INI file may be open.
struct StartMenuSettings {
  std::string help, url, exe;  // files relative to the installation directory; the web address
  uint8_t updater = 0;         // held as 8-bit values: 256 counts as 0
  uint8_t uninstaller = 0;
};
StartMenuSettings ReadStartMenuSettings();

// Makes the start-menu folder (Programs folder + folder, or ProgExe's name when folder is empty)
// and the shortcuts [StartMenue] asks for; sets g_run.startMenuPath. Opens the setup descriptor
// g_run.descriptorPath, so no other INI file may be open.
void CreateStartMenuShortcuts(const std::string& folder);
