#include "core/descriptor.h"

#include "core/ini_document.h"
#include "core/text.h"

namespace {
// Keys stored in 8 bits keep only the low byte of the number; callers use only their truth.
int8_t ReadFlag(IniDocument& ini, std::string_view key) {
  return static_cast<int8_t>(ini.ReadNumber(key, 0));
}
}  // namespace

std::string InstallSettingsKey(std::string_view guid) {
  return "SOFTWARE\\Kestravon\\" + std::string(guid);
}

void ReadFirstPass(IniDocument& ini, SetupDescriptor& setup) {
  ini.SelectGroup("Settings");
  setup.language = ini.ReadString("Language");
  setup.progExe = ini.ReadString("ProgExe");
  setup.split = ReadFlag(ini, "Split");

  ini.SelectGroup("Info");
  setup.titel = ini.ReadString("Titel", "--- unkown ---");
  setup.version = ini.ReadString("Version");
  setup.guid = ini.ReadString("GUID");
  setup.prgSize = ini.ReadString("PrgSize");
  setup.prgFlag = ini.ReadNumber("PrgFlag", 1);

  ini.SelectGroup("Task");
  setup.mutexString = TrimBlanksTabs(ini.ReadString("MutexString"));

  ini.SelectGroup("UserTask");
  setup.beforeSetup = ini.ReadString("BeforeSetup");
  setup.beforeParam = ini.ReadString("BeforeParam");
  setup.whileSetup = ini.ReadString("WhileSetup");
  setup.whileParam = ini.ReadString("WhileParam");
  setup.afterSetup = ini.ReadString("AfterSetup");
  setup.afterParam = ini.ReadString("AfterParam");
  setup.uninst1Prog = ini.ReadString("Uninst1Prog");
  setup.uninst1Param = ini.ReadString("Uninst1Param");
  setup.uninst2Prog = ini.ReadString("Uninst2Prog");
  setup.uninst2Param = ini.ReadString("Uninst2Param");
}

std::string ProductSubfolder(std::string_view defaultDir) {
  std::string_view text = defaultDir;
  if (CountChar(text, '%') == 2) text = text.substr(text.find('%', text.find('%') + 1) + 1);
  size_t last = text.rfind('\\');
  if (last == std::string_view::npos) return std::string(text);
  if (last + 1 < text.size()) return std::string(text.substr(last + 1));
  // Ends in a backslash: the component before it.
  std::string_view head = text.substr(0, last);
  size_t before = head.rfind('\\');
  return std::string(before == std::string_view::npos ? head : head.substr(before + 1));
}

std::string ProgramDirectory(std::string_view programDirSwitch, std::string_view savedInstallDir,
                             std::string_view defaultDir, FolderLookup folders) {
  std::string_view chosen = !programDirSwitch.empty()  ? programDirSwitch
                            : !savedInstallDir.empty() ? savedInstallDir
                                                       : defaultDir;
  return ExpandPlaceholders(chosen, true, folders);
}

std::string StartMenuFolder(std::string_view startMenuSwitch, std::string_view savedStartMenu,
                            std::string_view defaultStartMenu) {
  if (!startMenuSwitch.empty()) return std::string(startMenuSwitch);
  if (!savedStartMenu.empty()) return std::string(savedStartMenu);
  return std::string(defaultStartMenu);
}

int32_t DesktopIconChoice(std::string_view savedDesktopIcon, int32_t desktopDefault) {
  return savedDesktopIcon.empty() ? desktopDefault : ParseDecimal(savedDesktopIcon);
}

void ReadSecondPass(IniDocument& ini, SetupDescriptor& setup, const InstallSettings& saved,
                    std::string_view programDirSwitch, std::string_view startMenuSwitch,
                    FolderLookup folders) {
  ini.SelectGroup("Info");
  setup.web = ini.ReadString("Web");

  ini.SelectGroup("Settings");
  setup.defaultDir = ini.ReadString("DefaultDir", saved.installDir);
  setup.productSubfolder = ProductSubfolder(setup.defaultDir);
  setup.programDir =
      ProgramDirectory(programDirSwitch, saved.installDir, setup.defaultDir, folders);
  setup.noCopyExt = ini.ReadString("NoCopyExt");

  ini.SelectGroup("StartMenue");
  setup.startMenuDefaultDir = ini.ReadString("DefaultDir");
  setup.startMenuFolder =
      StartMenuFolder(startMenuSwitch, saved.startMenu, setup.startMenuDefaultDir);
  setup.progLink = ini.ReadString("ProgLink", setup.titel);

  ini.SelectGroup("Task");
  setup.desktop = ini.ReadNumber("Desktop", 0);
  setup.desktopIconChoice = DesktopIconChoice(saved.desktopIcon, setup.desktop);
  setup.progParameter = ini.ReadString("ProgParameter");
  setup.startProg = ReadFlag(ini, "StartProg");
  setup.reboot = ReadFlag(ini, "Reboot");
  setup.noUninstall = ReadFlag(ini, "NoUninstall");
  setup.startMenu = ReadFlag(ini, "StartMenu");
  setup.scriptFile = ini.ReadString("ScriptFile");
}

bool WantsUninstaller(IniDocument& ini) {
  ini.SelectGroup("Task");
  return ReadFlag(ini, "NoUninstall") == 0;
}

void ReadInstallTimeValues(IniDocument& ini, SetupDescriptor& setup) {
  ini.SelectGroup("Info");
  setup.date = ini.ReadString("Date");
  setup.author = ini.ReadString("Author");
  setup.email = ini.ReadString("EMail");
  ini.SelectGroup("StartMenue");
  setup.progLink = ini.ReadString("ProgLink", setup.titel);
}
