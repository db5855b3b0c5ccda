#pragma once
// Values of the setup descriptor setup.ini, with their defaults, and the values derived from them.
// Read in three passes: at start-up, when the installation is prepared, and when it starts.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/placeholders.h"

class IniDocument;

struct SetupDescriptor {
  // First pass: [Settings]
  std::string language;
  std::string progExe;
  int8_t split = 0;
  // [Info]
  std::string titel = "--- unkown ---";
  std::string version;
  std::string guid;
  std::string prgSize;
  int32_t prgFlag = 1;
  // [Task]
  std::string mutexString;
  // [UserTask]
  std::string beforeSetup, beforeParam;
  std::string whileSetup, whileParam;
  std::string afterSetup, afterParam;
  std::string uninst1Prog, uninst1Param;
  std::string uninst2Prog, uninst2Param;

  // Second pass
  std::string web;                  // [Info] Web
  std::string defaultDir;           // [Settings] DefaultDir
  std::string noCopyExt;            // [Settings] NoCopyExt
  std::string startMenuDefaultDir;  // [StartMenue] DefaultDir
  std::string progLink;             // [StartMenue] ProgLink
  int32_t desktop = 0;              // [Task] Desktop
  std::string progParameter;        // [Task] ProgParameter
  int8_t startProg = 0;
  int8_t reboot = 0;
  int8_t noUninstall = 0;
  int8_t startMenu = 0;             // [Task] StartMenu: make start-menu entries
  std::string scriptFile;

  // Install-time read
  std::string date, author, email;

  // Derived by the second pass
  std::string programDir;           // expanded, as proposed / used by the quiet run
  std::string productSubfolder;
  std::string startMenuFolder;
  int32_t desktopIconChoice = 0;
};

// Saved install settings (registry values under the install settings key).
struct InstallSettings {
  std::string installDir;
  std::string startMenu;
  std::string desktopIcon;
};

// Registry key (under HKEY_CURRENT_USER) of the install settings of a product. An empty GUID
// names the bare "SOFTWARE\Kestravon\" key.
std::string InstallSettingsKey(std::string_view guid);

// The three reads over an open document. Missing groups and keys leave the defaults; a present
// number key with an empty or non-numeric value reads as 0.
void ReadFirstPass(IniDocument& ini, SetupDescriptor& setup);
// Reads the second-pass keys and derives the proposed values from the saved settings and the
// /P and /S switches (empty when not given). `folders` resolves placeholders in DefaultDir.
void ReadSecondPass(IniDocument& ini, SetupDescriptor& setup, const InstallSettings& saved,
                    std::string_view programDirSwitch, std::string_view startMenuSwitch,
                    FolderLookup folders);
void ReadInstallTimeValues(IniDocument& ini, SetupDescriptor& setup);

// [Task] NoUninstall as the installer holds it (low 8 bits): 0 asks for the uninstall record, and
// kvpack then delivers the uninstaller.
bool WantsUninstaller(IniDocument& ini);

// Derived values, exposed for the wizard and for tests.
// Last component of the default program directory, after a "%...%" prefix when there is one.
std::string ProductSubfolder(std::string_view defaultDir);
// /P, else the saved InstallDir, else DefaultDir; expanded with bare names under Program Files.
std::string ProgramDirectory(std::string_view programDirSwitch, std::string_view savedInstallDir,
                             std::string_view defaultDir, FolderLookup folders);
// /S, else the saved StartMenu, else [StartMenue] DefaultDir; no expansion.
std::string StartMenuFolder(std::string_view startMenuSwitch, std::string_view savedStartMenu,
                            std::string_view defaultStartMenu);
// The saved DesktopIcon as a number when it is not empty, else [Task] Desktop.
int32_t DesktopIconChoice(std::string_view savedDesktopIcon, int32_t desktopDefault);
