#include "uninstall/uninstall_run.h"

#include <windows.h>

#include "core/descriptor.h"
#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/placeholders.h"
#include "core/removal_plan.h"
#include "core/safe_paths.h"
#include "core/text.h"
#include "core/uninstall_exit_codes.h"
#include "core/user_task.h"
#include "platform/admin.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "platform/running_programs.h"
#include "platform/system_info.h"
#include "ui/message_box.h"
#include "uninstall/progress_window.h"
#include "uninstall/removal.h"
#include "uninstall/task_removal.h"
#include "uninstall/uninstall_state.h"

UninstallState g_uninstall;

namespace {

const char kRecordName[] = "uninstall.dat";
const char kEntryRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool ReadTextFile(const std::string& path, std::string& text) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && ReadWholeFile(file.Get(), text);
}

// Removes nothing and says why, in the record's language when it could be read.
int Refuse(int code, const char* reason) {
  if (!g_uninstall.quiet)
    ShowMessage(Text("Uninstaller", "Titel"),
                Text("Uninstaller", "Error") + "\n\n" + reason, kMessageStop);
  return code;
}

// Reads uninstall.dat and checks that it belongs to this folder; 0 when it does, else the code.
int ReadRecord() {
  std::string text;
  IniDocument record;
  if (!ReadTextFile(g_uninstall.progDir + kRecordName, text)) {
    return Refuse(kUninstallRecordDamaged, "uninstall.dat is missing or cannot be read.");
  }
  record.Parse(text);
  if (!ReadUninstallData(record, g_uninstall.data))
    return Refuse(kUninstallRecordDamaged, "uninstall.dat is empty or damaged.");
  // From here on the record's own texts speak.
  ResetInterfaceTexts(g_uninstall.data.progLink, "");
  IniDocument language;
  LanguageFromRecord(record, language);
  ReadInterfaceTexts(language);
  const std::string& recorded = g_uninstall.data.progDir;
  // A record copied from another installation would remove that one's files.
  if (!IsAbsolutePath(recorded) ||
      !IsSameFolder(LongPathName(FolderWithBackslash(recorded)), g_uninstall.progDir))
    return Refuse(kUninstallRecordForeign, "uninstall.dat belongs to another folder.");
  return 0;
}

UninstallPlaces ResolvePlaces() {
  UninstallPlaces places;
  places.progDir = g_uninstall.progDir;
  places.desktop = FolderWithBackslash(ShellFolderPath(kFolderDesktop));
  places.programs = FolderWithBackslash(ShellFolderPath(kFolderPrograms));
  places.startUp = FolderWithBackslash(ShellFolderPath(kFolderStartUp));
  places.windows = FolderWithBackslash(SystemFolderPath(true));
  places.startMenu = CheckedStartMenu(g_uninstall.data.startMenu, places.programs);
  return places;
}

// The installed-programs entry's key, when the name can only address an entry of its own.
std::string EntryKey() {
  const UninstallData& data = g_uninstall.data;
  const std::string& name = data.guid.empty() ? data.progLink : data.guid;
  if (name.empty() || name.find_first_of("\\/") != std::string::npos) return {};
  return kEntryRoot + name;
}

// The entry starts this uninstaller (quoted or not): another installation of the same product
// elsewhere owns it otherwise.
bool IsOwnEntry(const std::string& key) {
  std::string command;
  if (key.empty() || !ReadRegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString", command))
    return false;
  std::string program = TrimBlanksTabs(command);
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
    program = program.substr(1, program.size() - 2);
  return EqualsNoCase(program, g_uninstall.data.progDir + "uninstall.exe") ||
         EqualsNoCase(LongPathName(program), g_uninstall.starterPath);
}

std::string ProductName() {
  std::string name;
  std::string key = EntryKey();
  if (IsOwnEntry(key) && ReadRegistryString(HKEY_LOCAL_MACHINE, key, "DisplayName", name))
    name = TrimBlanksTabs(name);
  return name.empty() ? g_uninstall.data.progLink : name;
}

// 0 to go on; with the product running the user may go on anyway or cancel (/Q: nothing happens).
int CheckProductRunning() {
  const std::string& program = g_uninstall.data.progExe;
  if (program.empty() || !IsProcessNameRunning(program)) return 0;
  if (g_uninstall.quiet) return kUninstallProductRunning;
  std::string message = ReplaceAll(Text("Requester", "RQ4_Msg"), "$Titel", g_uninstall.productName) +
                        "\n" + Text("Requester", "RQ4_Msg2");
  if (ShowMessage(Text("Uninstaller", "Titel"), message, kMessageOkCancelWarn) == IDCANCEL)
    return kUninstallCancelled;
  return 0;
}

// A program the record names for before or after the removal: a file of the program directory.
std::string RecordProgram(const std::string& name) {
  if (name.empty()) return {};
  if (!IsSafeRelativeName(name)) {
    g_uninstall.unsafeSkipped = true;
    return {};
  }
  std::string path = g_uninstall.progDir + name;
  return FileExists(path) ? path : std::string();
}

// BeforeUninst, waited for; its exit code 1 stops the uninstaller before anything is removed.
bool RunBeforeProgram() {
  std::string program = RecordProgram(g_uninstall.data.beforeUninst);
  if (program.empty()) return true;
  ProgramHandle started =
      StartProgram(program, g_uninstall.data.beforeParam, g_uninstall.progDir, true);
  bool goOn = !started || GetProgramExitCode(started) != 1;
  CloseProgram(started);
  return goOn;
}

// AfterUninst lies in the program directory, which is gone when it runs: it runs from a copy.
struct AfterProgram {
  std::string folder, path;
};

AfterProgram CopyAfterProgram() {
  AfterProgram after;
  std::string program = RecordProgram(g_uninstall.data.afterUninst);
  std::string guid = NewGuidText();
  std::string temp = SystemTempFolder();
  if (program.empty() || guid.empty() || temp.empty()) return after;
  after.folder = temp + guid + "\\";
  after.path = after.folder + FileNamePart(program);
  if (!CreateDirectoryA(after.folder.c_str(), nullptr) ||
      !CopyFileA(program.c_str(), after.path.c_str(), TRUE)) {
    RemoveDirectoryA(after.folder.c_str());
    return {};
  }
  return after;
}

void RunAfterProgram(const AfterProgram& after) {
  if (after.path.empty()) return;
  LaunchProgram(after.path, g_uninstall.data.afterParam, after.folder, true);
  RemoveFolderTree(after.folder);
}

// The steps the progress counts: every task, the record's six start-menu links and its desktop
// link, every line of the list, the updater's language file, and the entry, the install
// settings, the list and the record.
int StepCount() {
  return static_cast<int>(g_uninstall.data.tasks.size() + kRecordStartMenuCount + 1 +
                          g_uninstall.list.files.size() + g_uninstall.list.folders.size() + 1 + 4);
}

void ReadProductList() {
  std::string text;
  g_uninstall.listRead = ReadTextFile(g_uninstall.progDir + kProductListName, text);
  g_uninstall.list = ParseProductList(text);
  if (g_uninstall.list.unsafe > 0) g_uninstall.unsafeSkipped = true;
}

// Our own files are removed on their own, at the end.
bool IsUninstallerFile(const std::string& path) {
  return EqualsNoCase(path, g_uninstall.starterPath) ||
         EqualsNoCase(path, g_uninstall.progDir + kRecordName) ||
         EqualsNoCase(path, g_uninstall.progDir + kProductListName);
}

void RemoveProductFiles() {
  const std::string& dir = g_uninstall.progDir;
  for (const std::string& file : g_uninstall.list.files) {
    std::string path = dir + file;
    ShowProgress(path);
    if (IsUninstallerFile(path)) continue;
    // A folder replaced by a link since could lead anywhere: nothing is followed through it.
    if (PassesLinkedFolder(dir, file)) {
      g_uninstall.unsafeSkipped = true;
      continue;
    }
    if (!RemoveFile(path)) g_uninstall.leftOver = true;
  }
  // The installer's copy of the updater's language file is no file of the package.
  std::string updater = dir + kUpdaterLanguagePath;
  ShowProgress(updater);
  if (!RemoveFile(updater)) g_uninstall.leftOver = true;
  RemoveEmptyFolders(FolderPart(updater), dir);
  // Deepest first; a folder that still holds anything (the user's files) stays.
  for (const std::string& folder : g_uninstall.list.folders) {
    ShowProgress(dir + folder);
    if (!PassesLinkedFolder(dir, folder)) RemoveDirectoryA((dir + folder).c_str());
  }
}

// Without the list the product's files are unknown: whatever stays besides our own files.
void CheckUnlistedProduct() {
  if (g_uninstall.listRead) return;
  WIN32_FIND_DATAA found;
  FindHandle find(FindFirstFileA((g_uninstall.progDir + "*").c_str(), &found));
  if (!find.Valid()) return;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != ".." && !IsUninstallerFile(g_uninstall.progDir + name))
      g_uninstall.leftOver = true;
  } while (FindNextFileA(find.Get(), &found));
}

// The entry, the install settings and the record go only once everything else is gone, so that
// the uninstaller can run again for what stayed.
void RemoveRecordAndEntries() {
  if (g_uninstall.leftOver) return;
  std::string key = EntryKey();
  ShowProgress(key);
  if (IsOwnEntry(key) && !RemoveRegistryTree(HKEY_LOCAL_MACHINE, key)) g_uninstall.leftOver = true;
  const std::string& guid = g_uninstall.data.guid;
  if (!guid.empty() && guid.find_first_of("\\/") == std::string::npos) {
    ShowProgress(guid);
    if (!RemoveRegistryTree(HKEY_CURRENT_USER, InstallSettingsKey(guid)))
      g_uninstall.leftOver = true;
    RemoveRegistryKeyIfEmpty(HKEY_CURRENT_USER, "SOFTWARE\\Kestravon");
  }
  for (const char* name : {kProductListName, kRecordName}) {
    ShowProgress(g_uninstall.progDir + name);
    if (!RemoveFile(g_uninstall.progDir + name)) g_uninstall.leftOver = true;
  }
}

// The folders whose whole content no user may lose by one answer.
std::vector<std::string> ProtectedFolders() {
  std::vector<std::string> folders = {
      SystemFolderPath(true), SystemFolderPath(false), SystemTempFolder(),
      ReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                       "ProgramFilesDir"),
      ReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                       "CommonFilesDir")};
  const int kProfileFolder = 0x28;
  for (int kind : {int{kFolderDesktop}, int{kFolderPrograms}, int{kFolderMyDocuments},
                   int{kFolderStartUp}, int{kFolderFonts}, int{kFolderCommonPrograms},
                   int{kFolderAppData}, kProfileFolder})
    folders.push_back(ShellFolderPath(kind));
  return folders;
}

bool HoldsMoreThanStarter() {
  WIN32_FIND_DATAA found;
  FindHandle find(FindFirstFileA((g_uninstall.progDir + "*").c_str(), &found));
  if (!find.Valid()) return false;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != ".." &&
        !EqualsNoCase(g_uninstall.progDir + name, g_uninstall.starterPath))
      return true;
  } while (FindNextFileA(find.Get(), &found));
  return false;
}

// What the installation did not make stays, unless the user asks to delete all of it.
void OfferToDeleteEverything() {
  if (g_uninstall.quiet || g_uninstall.leftOver || !HoldsMoreThanStarter()) return;
  if (!MayDeleteWholeFolder(g_uninstall.progDir, ProtectedFolders())) return;
  if (ShowMessage(Text("Uninstaller", "Titel"), Text("Uninstaller", "DelAll"), kMessageQuestion) !=
      IDYES)
    return;
  if (!DeleteFolderContent(g_uninstall.progDir, g_uninstall.starterPath))
    g_uninstall.userFilesLeft = true;
}

int RemoveEverything() {
  AfterProgram after = CopyAfterProgram();
  OpenProgressWindow(StepCount());
  RemoveTaskRecords();
  RemoveStartMenuAndDesktopLinks();
  RemoveAssociationPrograms();
  RemoveProductFiles();
  CheckUnlistedProduct();
  RemoveRecordAndEntries();
  OfferToDeleteEverything();
  RunAfterProgram(after);
  int code = RemovalExitCode(g_uninstall.leftOver || g_uninstall.userFilesLeft,
                             g_uninstall.unsafeSkipped);
  ShowOutcome(code == kUninstallRemoved);
  return code;
}

}  // namespace

int RunUninstall(bool quiet, const std::string& starterPath, bool& removeStarter) {
  removeStarter = false;
  g_uninstall = UninstallState{};
  g_uninstall.quiet = quiet;
  g_uninstall.starterPath = LongPathName(starterPath);
  g_uninstall.progDir = FolderPart(g_uninstall.starterPath);
  // Messages before the record is read use the built-in wording.
  ResetInterfaceTexts("", "");
  if (g_uninstall.progDir.empty())
    return Refuse(kUninstallRecordDamaged, "The uninstaller's folder is unknown.");
  if (int refused = ReadRecord()) return refused;

  g_uninstall.places = ResolvePlaces();
  g_uninstall.productName = ProductName();
  ReadProductList();
  if (int stop = CheckProductRunning()) return stop;
  if (!quiet && ShowMessage(Text("Uninstaller", "Titel"), Text("Uninstaller", "Msg"),
                            kMessageQuestion) != IDYES)
    return kUninstallCancelled;
  // Programs started from here on find the program directory as the installer's did.
  SetEnvironmentVariableA("InstallDir", g_uninstall.progDir.c_str());
  if (!RunBeforeProgram()) return kUninstallCancelled;

  int code = RemoveEverything();
  EndAdministratorLogin();
  removeStarter = !g_uninstall.leftOver;
  return code;
}
