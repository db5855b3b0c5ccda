#pragma once
// Values of the setup descriptor setup.ini, with their defaults, and the values derived from them.
// Read in three passes: at start-up, when the installation is prepared, and when it starts.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/placeholders.h"

class IniDocument;

// Every key of setup.ini that the installer reads, in one table: the readers below, the
// start-menu shortcuts and the user tasks read through it, and kvpack check and the reference in
// docs/setup-ini.md take their lists of groups and keys from it.

// How a value is read.
enum class KeyType : uint8_t {
  Text,      // the value without surrounding blanks and tabs
  Number,    // a decimal as C's atoi reads it; present but not a number reads as 0
  Flag,      // a number of which only the low 8 bits count, for their truth
  Count,     // a number of which the low 16 bits count, signed
  TaskLine,  // Task1, Task2, ... up to Number: a user task line (core/user_task.h)
};

// What a value stands for, beyond its type: what kvpack check looks at.
enum class KeyRole : uint8_t {
  None,
  LanguageList,   // "file#number|" entries naming language files of the setup folder
  SetupProgram,   // a program of the setup folder, started from the temporary folder
  SetupScript,    // a .vbs or .js file of the setup folder
  ProductFile,    // a file relative to the program directory
  Guid,           // the product's identifier, {8-4-4-4-12 hexadecimal digits}
  ProgramFolder,  // a folder that may start with a folder placeholder
  ExtensionList,  // extensions separated by "|"
};

enum DescriptorKeyId : uint8_t {
  // First pass
  kKeyLanguage, kKeyProgExe, kKeySplit,
  kKeyTitel, kKeyVersion, kKeyGuid, kKeyPrgSize, kKeyPrgFlag,
  kKeyMutexString,
  kKeyBeforeSetup, kKeyBeforeParam, kKeyWhileSetup, kKeyWhileParam, kKeyAfterSetup,
  kKeyAfterParam, kKeyUninst1Prog, kKeyUninst1Param, kKeyUninst2Prog, kKeyUninst2Param,
  // Second pass
  kKeyWeb, kKeyDefaultDir, kKeyNoCopyExt, kKeyStartMenuDefaultDir, kKeyProgLink,
  kKeyDesktop, kKeyProgParameter, kKeyStartProg, kKeyReboot, kKeyNoUninstall, kKeyStartMenu,
  kKeyScriptFile,
  // Install-time read
  kKeyDate, kKeyAuthor, kKeyEMail,
  // Start-menu shortcuts
  kKeyHelp, kKeyUrl, kKeyExe, kKeyIUpdater, kKeyUnistall,
  // User tasks
  kKeyTaskNumber, kKeyTaskLine,
  kDescriptorKeyCount
};

struct DescriptorKey {
  DescriptorKeyId id;
  const char* group;
  const char* key;  // for kKeyTaskLine the stem "Task" of Task1, Task2, ...
  KeyType type;
  KeyRole role;
  int32_t numberDefault;    // Number, Flag and Count
  const char* textDefault;  // Text; nullptr where the reader forms it (DefaultDir, ProgLink)
};

const DescriptorKey& DescriptorKeyInfo(DescriptorKeyId id);
// The whole table, in the order in which the installer reads the keys.
const DescriptorKey* DescriptorKeysBegin();
const DescriptorKey* DescriptorKeysEnd();

// Reads one key from the document with the table's default (or `def` for a Text key whose
// default is formed by the reader).
std::string ReadDescriptorText(IniDocument& ini, DescriptorKeyId id);
std::string ReadDescriptorText(IniDocument& ini, DescriptorKeyId id, std::string_view def);
int32_t ReadDescriptorNumber(IniDocument& ini, DescriptorKeyId id);
// The task line Task<n> of [UserTask], empty when absent.
std::string ReadTaskLine(IniDocument& ini, int n);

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
