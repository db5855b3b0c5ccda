/*
 * Describes each setup-descriptor key once, in a table indexed by DescriptorKeyId whose size and
 * order are checked at compile time. The keys are read from an IniDocument in stages:
 * ReadFirstPass at start-up, ReadSecondPass when the wizard or quiet run begins, and
 * ReadInstallTimeValues later. Every read first selects the key's group, so each call leaves the
 * document's selected group changed. ReadSecondPass also settles the program directory, start-menu
 * folder and desktop-icon choice from a switch, saved settings and descriptor defaults, in that
 * order. Both later stages default ProgLink to setup.titel, so ReadFirstPass must run first.
 */
#include "core/descriptor.h"

#include "core/ini_document.h"
#include "core/text.h"

namespace {
using T = KeyType;
using R = KeyRole;
// Each entry holds its id, group, key name, type and role, then a number default and a text
// default; a null text default reads as empty. An entry's position must equal its id, because
// lookups index the table directly.
constexpr DescriptorKey kKeys[] = {
    // First pass, at start-up
    {kKeyLanguage, "Settings", "Language", T::Text, R::LanguageList, 0, ""},
    {kKeyProgExe, "Settings", "ProgExe", T::Text, R::ProductFile, 0, ""},
    {kKeySplit, "Settings", "Split", T::Flag, R::None, 0, nullptr},
    {kKeyTitel, "Info", "Titel", T::Text, R::None, 0, "--- unkown ---"},
    {kKeyVersion, "Info", "Version", T::Text, R::None, 0, ""},
    {kKeyGuid, "Info", "GUID", T::Text, R::Guid, 0, ""},
    {kKeyPrgSize, "Info", "PrgSize", T::Text, R::None, 0, ""},
    {kKeyPrgFlag, "Info", "PrgFlag", T::Number, R::None, 1, nullptr},
    {kKeyMutexString, "Task", "MutexString", T::Text, R::None, 0, ""},
    {kKeyBeforeSetup, "UserTask", "BeforeSetup", T::Text, R::SetupProgram, 0, ""},
    {kKeyBeforeParam, "UserTask", "BeforeParam", T::Text, R::None, 0, ""},
    {kKeyWhileSetup, "UserTask", "WhileSetup", T::Text, R::SetupProgram, 0, ""},
    {kKeyWhileParam, "UserTask", "WhileParam", T::Text, R::None, 0, ""},
    {kKeyAfterSetup, "UserTask", "AfterSetup", T::Text, R::SetupProgram, 0, ""},
    {kKeyAfterParam, "UserTask", "AfterParam", T::Text, R::None, 0, ""},
    {kKeyUninst1Prog, "UserTask", "Uninst1Prog", T::Text, R::ProductFile, 0, ""},
    {kKeyUninst1Param, "UserTask", "Uninst1Param", T::Text, R::None, 0, ""},
    {kKeyUninst2Prog, "UserTask", "Uninst2Prog", T::Text, R::ProductFile, 0, ""},
    {kKeyUninst2Param, "UserTask", "Uninst2Param", T::Text, R::None, 0, ""},
    // Second pass, when the wizard is prepared or the quiet run starts
    {kKeyWeb, "Info", "Web", T::Text, R::None, 0, ""},
    {kKeyDefaultDir, "Settings", "DefaultDir", T::Text, R::ProgramFolder, 0, nullptr},
    {kKeyNoCopyExt, "Settings", "NoCopyExt", T::Text, R::ExtensionList, 0, ""},
    {kKeyStartMenuDefaultDir, "StartMenue", "DefaultDir", T::Text, R::None, 0, ""},
    {kKeyProgLink, "StartMenue", "ProgLink", T::Text, R::None, 0, nullptr},
    {kKeyDesktop, "Task", "Desktop", T::Number, R::None, 0, nullptr},
    {kKeyProgParameter, "Task", "ProgParameter", T::Text, R::None, 0, ""},
    {kKeyStartProg, "Task", "StartProg", T::Flag, R::None, 0, nullptr},
    {kKeyReboot, "Task", "Reboot", T::Flag, R::None, 0, nullptr},
    {kKeyNoUninstall, "Task", "NoUninstall", T::Flag, R::None, 0, nullptr},
    {kKeyStartMenu, "Task", "StartMenu", T::Flag, R::None, 0, nullptr},
    {kKeyScriptFile, "Task", "ScriptFile", T::Text, R::SetupScript, 0, ""},
    // When Install is pressed, for the progress list
    {kKeyDate, "Info", "Date", T::Text, R::None, 0, ""},
    {kKeyAuthor, "Info", "Author", T::Text, R::None, 0, ""},
    {kKeyEMail, "Info", "EMail", T::Text, R::None, 0, ""},
    // When the start-menu shortcuts are made
    {kKeyHelp, "StartMenue", "Help", T::Text, R::ProductFile, 0, ""},
    {kKeyUrl, "StartMenue", "URL", T::Text, R::None, 0, ""},
    {kKeyExe, "StartMenue", "Exe", T::Text, R::ProductFile, 0, ""},
    {kKeyIUpdater, "StartMenue", "IUpdater", T::Flag, R::None, 0, nullptr},
    {kKeyUnistall, "StartMenue", "Unistall", T::Flag, R::None, 0, nullptr},
    // When the user tasks run
    {kKeyTaskNumber, "UserTask", "Number", T::Count, R::None, 0, nullptr},
    {kKeyTaskLine, "UserTask", "Task", T::TaskLine, R::None, 0, ""},
};
// A key added to the enum but not here, or the reverse, fails to compile.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == kDescriptorKeyCount);

// This runs at compile time: entry i must carry id i, or kKeys[id] would hand out another key's
// group and name.
constexpr bool IdsInOrder() {
  for (size_t i = 0; i < kDescriptorKeyCount; ++i)
    if (kKeys[i].id != i) return false;
  return true;
}
static_assert(IdsInOrder(), "the table is indexed by DescriptorKeyId");

// Keys stored in 8 bits keep only the low byte of the number; callers use only their truth.
int8_t ReadFlag(IniDocument& ini, DescriptorKeyId id) {
  // For example, a stored 256 keeps the low byte 0 and so reads as false, while 257 reads as true.
  return static_cast<int8_t>(ReadDescriptorNumber(ini, id));
}
}  // namespace

// There is no range check, so id must be below kDescriptorKeyCount.
const DescriptorKey& DescriptorKeyInfo(DescriptorKeyId id) { return kKeys[id]; }
const DescriptorKey* DescriptorKeysBegin() { return kKeys; }
const DescriptorKey* DescriptorKeysEnd() { return kKeys + kDescriptorKeyCount; }

std::string ReadDescriptorText(IniDocument& ini, DescriptorKeyId id, std::string_view def) {
  // The selection stays in effect after the call, so a later read without its own SelectGroup uses
  // this group.
  ini.SelectGroup(kKeys[id].group);
  return ini.ReadString(kKeys[id].key, def);
}

std::string ReadDescriptorText(IniDocument& ini, DescriptorKeyId id) {
  // For example, a descriptor without Titel yields the table's placeholder text, and one without
  // ProgLink yields the empty string here.
  return ReadDescriptorText(ini, id, kKeys[id].textDefault ? kKeys[id].textDefault : "");
}

int32_t ReadDescriptorNumber(IniDocument& ini, DescriptorKeyId id) {
  ini.SelectGroup(kKeys[id].group);
  // The number default comes from the table: PrgFlag reads 1 when absent, and every other number
  // key reads 0.
  return ini.ReadNumber(kKeys[id].key, kKeys[id].numberDefault);
}

std::string ReadTaskLine(IniDocument& ini, int n) {
  ini.SelectGroup(kKeys[kKeyTaskLine].group);
  // Task lines are numbered keys in UserTask, so n = 3 reads key Task3.
  return ini.ReadString(kKeys[kKeyTaskLine].key + std::to_string(n));
}

std::string InstallSettingsKey(std::string_view guid) {
  // The result is a key path under SOFTWARE, with the GUID text appended as given.
  return "SOFTWARE\\Kestravon\\" + std::string(guid);
}

void ReadFirstPass(IniDocument& ini, SetupDescriptor& setup) {
  setup.language = ReadDescriptorText(ini, kKeyLanguage);
  setup.progExe = ReadDescriptorText(ini, kKeyProgExe);
  setup.split = ReadFlag(ini, kKeySplit);

  setup.titel = ReadDescriptorText(ini, kKeyTitel);
  setup.version = ReadDescriptorText(ini, kKeyVersion);
  setup.guid = ReadDescriptorText(ini, kKeyGuid);
  setup.prgSize = ReadDescriptorText(ini, kKeyPrgSize);
  setup.prgFlag = ReadDescriptorNumber(ini, kKeyPrgFlag);

  setup.mutexString = TrimBlanksTabs(ReadDescriptorText(ini, kKeyMutexString));

  setup.beforeSetup = ReadDescriptorText(ini, kKeyBeforeSetup);
  setup.beforeParam = ReadDescriptorText(ini, kKeyBeforeParam);
  setup.whileSetup = ReadDescriptorText(ini, kKeyWhileSetup);
  setup.whileParam = ReadDescriptorText(ini, kKeyWhileParam);
  setup.afterSetup = ReadDescriptorText(ini, kKeyAfterSetup);
  setup.afterParam = ReadDescriptorText(ini, kKeyAfterParam);
  setup.uninst1Prog = ReadDescriptorText(ini, kKeyUninst1Prog);
  setup.uninst1Param = ReadDescriptorText(ini, kKeyUninst1Param);
  setup.uninst2Prog = ReadDescriptorText(ini, kKeyUninst2Prog);
  setup.uninst2Param = ReadDescriptorText(ini, kKeyUninst2Param);
}

std::string ProductSubfolder(std::string_view defaultDir) {
  std::string_view text = defaultDir;
  // With one '%' sign, or three or more, the text is used as it stands.
  if (CountChar(text, '%') == 2) text = text.substr(text.find('%', text.find('%') + 1) + 1);
  size_t last = text.rfind('\\');
  if (last == std::string_view::npos) return std::string(text);
  if (last + 1 < text.size()) return std::string(text.substr(last + 1));
  // Ends in a backslash: the component before it.
  std::string_view head = text.substr(0, last);
  size_t before = head.rfind('\\');
  return std::string(before == std::string_view::npos ? head : head.substr(before + 1));
}

// The /P switch wins, then the saved install folder, then the descriptor default; only the chosen
// text is expanded.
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
  // An empty saved value falls back to the descriptor's Desktop number, and any other value is
  // parsed as decimal.
  return savedDesktopIcon.empty() ? desktopDefault : ParseDecimal(savedDesktopIcon);
}

void ReadSecondPass(IniDocument& ini, SetupDescriptor& setup, const InstallSettings& saved,
                    std::string_view programDirSwitch, std::string_view startMenuSwitch,
                    FolderLookup folders) {
  setup.web = ReadDescriptorText(ini, kKeyWeb);

  // DefaultDir has no text default, so a descriptor without it falls back to the saved install
  // folder.
  setup.defaultDir = ReadDescriptorText(ini, kKeyDefaultDir, saved.installDir);
  // The subfolder comes from the default directory, not the chosen one, so a /P switch leaves it
  // unchanged.
  setup.productSubfolder = ProductSubfolder(setup.defaultDir);
  setup.programDir =
      ProgramDirectory(programDirSwitch, saved.installDir, setup.defaultDir, folders);
  setup.noCopyExt = ReadDescriptorText(ini, kKeyNoCopyExt);

  setup.startMenuDefaultDir = ReadDescriptorText(ini, kKeyStartMenuDefaultDir);
  setup.startMenuFolder =
      StartMenuFolder(startMenuSwitch, saved.startMenu, setup.startMenuDefaultDir);
  // A missing ProgLink key gives the shortcut the product's title.
  setup.progLink = ReadDescriptorText(ini, kKeyProgLink, setup.titel);

  setup.desktop = ReadDescriptorNumber(ini, kKeyDesktop);
  setup.desktopIconChoice = DesktopIconChoice(saved.desktopIcon, setup.desktop);
  setup.progParameter = ReadDescriptorText(ini, kKeyProgParameter);
  setup.startProg = ReadFlag(ini, kKeyStartProg);
  setup.reboot = ReadFlag(ini, kKeyReboot);
  setup.noUninstall = ReadFlag(ini, kKeyNoUninstall);
  setup.startMenu = ReadFlag(ini, kKeyStartMenu);
  setup.scriptFile = ReadDescriptorText(ini, kKeyScriptFile);
}

bool WantsUninstaller(IniDocument& ini) {
  // Reads the flag directly, so it works before ReadSecondPass. It returns true when NoUninstall
  // is absent or its low byte is 0.
  return ReadFlag(ini, kKeyNoUninstall) == 0;
}

void ReadInstallTimeValues(IniDocument& ini, SetupDescriptor& setup) {
  setup.date = ReadDescriptorText(ini, kKeyDate);
  setup.author = ReadDescriptorText(ini, kKeyAuthor);
  setup.email = ReadDescriptorText(ini, kKeyEMail);
  // ProgLink is read again here with the title as default, so the shortcut name follows the
  // document as it stands at install time.
  setup.progLink = ReadDescriptorText(ini, kKeyProgLink, setup.titel);
}
