#pragma once
// Values of the setup descriptor setup.ini, with their defaults, and the values derived from them.
// Read in three passes: at start-up, when the installation is prepared, and when it starts.
#include <cstdint>
#include <string>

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
