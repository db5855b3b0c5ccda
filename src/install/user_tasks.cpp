#include "install/user_tasks.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/placeholders.h"
#include "core/text.h"
#include "core/user_task.h"
#include "install/associations.h"
#include "install/folders.h"
#include "install/shortcuts.h"
#include "package/file_replacement.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "platform/run_state.h"

namespace {

void AddRecord(std::string record) { g_run.taskRecords.push_back(std::move(record)); }

std::string ReplaceInstallDir(std::string_view text) {
  return ReplaceAll(ReplaceAll(text, kInstallDirPlaceholder, g_run.installDir), kProgDirPlaceholder,
                    g_run.installDir);
}

// A path field: a placeholder path when it holds exactly two "%", else below the install folder.
std::string ResolveTaskPath(const std::string& field) {
  if (HasPlaceholder(field)) return ExpandFolderPlaceholders(field, true);
  return g_run.installDir + field;
}

// The icon of a shortcut or association: "|" (the target's own) unless a file is named, its
// index is not -1 and the file exists.
std::string ResolveIcon(const std::string& iconFile, int iconIndex) {
  if (iconIndex == -1 || iconFile.empty()) return "|";
  std::string path = ResolveTaskPath(iconFile);
  return FileExists(path) ? path : "|";
}

// A link needs a name, and one that stays in the folder it is made in.
bool IsUsableLinkName(const std::string& name) { return !name.empty() && IsSafeTaskPath(name); }

// Types 0, 1 and 4: a shortcut to a file of the product (or a placeholder path) in `folder`.
void MakeFileLink(const UserTask& task, int type, const std::string& folder) {
  std::string link = folder + WithLnkSuffix(task.field[2]);
  if (!IsUsableLinkName(task.field[2]) || !IsSafeTaskPath(link)) return;
  int iconIndex = TaskNumber8(task.field[4]);
  std::string icon = ResolveIcon(task.field[5], iconIndex);
  std::string target = ResolveTaskPath(task.field[3]);
  if (type == kTaskStartMenuLink && !FolderPart(link).empty()) EnsureFolder(FolderPart(link));
  CreateShortcut(target, link, FolderPart(target), task.field[6], 1, "", 0, icon, iconIndex);
  AddRecord(TaskRecord(type, link));
}

// Types 2 and 3: an internet shortcut; the web address is taken as written.
void MakeUrlLink(const UserTask& task, int type, const std::string& folder) {
  std::string link = folder + WithLnkSuffix(task.field[2]);
  if (!IsUsableLinkName(task.field[2]) || !IsSafeTaskPath(link)) return;
  int iconIndex = TaskNumber8(task.field[4]);
  std::string icon = ResolveIcon(task.field[5], iconIndex);
  if (icon == "|") {
    icon = UrlIconFile();
    iconIndex = 0;
  }
  CreateShortcut(task.field[3], link, "", "", 1, "", 0, icon, iconIndex);
  AddRecord(TaskRecord(type, link));
}

void DesktopLink(const UserTask& task) {
  MakeFileLink(task, kTaskDesktopLink, ResolveFolder(kFolderDesktop));
}
void StartMenuLink(const UserTask& task) {
  // Without start-menu shortcuts the path is empty and the link lands in the current folder.
  MakeFileLink(task, kTaskStartMenuLink, g_run.startMenuPath);
}
void DesktopUrl(const UserTask& task) {
  MakeUrlLink(task, kTaskDesktopUrl, ResolveFolder(kFolderDesktop));
}
void StartMenuUrl(const UserTask& task) {
  MakeUrlLink(task, kTaskStartMenuUrl, g_run.startMenuPath);
}
void StartUpLink(const UserTask& task) {
  MakeFileLink(task, kTaskStartUpLink, ResolveFolder(kFolderStartUp));
}

void CopyTaskFile(const UserTask& task) {
  const std::string& name = task.field[2];
  const std::string& source = task.field[3];
  const std::string& folder = task.field[4];
  if (name.empty() || source.empty() || !IsSafeTaskPath(name) || !IsSafeTaskPath(folder) ||
      !IsSafeTaskPath(source))
    return;
  // An empty folder leaves the name as written, relative to the current folder.
  std::string destination =
      folder.empty() ? name : ExpandFolderPlaceholders(ReplaceInstallDir(folder + name), true);
  if (!IsSafeTaskPath(destination)) return;
  if (!FolderPart(destination).empty()) EnsureFolder(FolderPart(destination));
  ReplaceFileByVersion(g_run.tempFolder + source, destination);
  AddRecord(TaskRecord(kTaskCopyFile, destination));
}

void RegistryValue(const UserTask& task) {
  uint32_t root = TaskRootKey(task.field[2]);
  if (!IsPredefinedRootKey(root) || task.field[3].empty()) return;
  HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(root));
  WriteRegistryText(key, task.field[3], task.field[4], ReplaceInstallDir(task.field[5]));
  AddRecord(RegistryTaskRecord(root, task.field[3], task.field[4]));
}

void Nothing(const UserTask&) {}

void IniValue(const UserTask& task) {
  const std::string& file = task.field[2];
  if (file.empty() || !IsSafeTaskPath(file) || !IsSafeTaskPath(g_run.installDir + file)) return;
  std::string value = ExpandFolderPlaceholders(task.field[5], false);
  value = ReplaceAll(value, kStartMenuDirPlaceholder, g_run.startMenuPath);
  value = ReplaceInstallDir(value);
  value = ReplaceAll(value, kLanguageIdPlaceholder, std::to_string(g_run.languageNumber));
  // The descriptor is not open while tasks run (its lines were read first), so the one INI file
  // of the process is free for the target.
  OpenIniFile(g_run.installDir + file);
  if (!task.field[3].empty()) SelectIniGroup(task.field[3]);
  WriteIniString(task.field[4], value);
  CloseIniFile();
}

void SystemFile(const UserTask& task) {
  bool inProduct = task.field[2].find(kProgDirPlaceholder) != std::string::npos;
  std::string folder =
      ReplaceAll(ExpandFolderPlaceholders(task.field[2], false), kProgDirPlaceholder, g_run.installDir);
  std::string path = folder + task.field[3];
  if (task.field[3].empty() || !IsSafeTaskPath(task.field[3]) || !IsSafeTaskPath(path)) return;
  if (inProduct) {
    // The file came with the product package; the uninstaller unregisters and removes it.
    AddRecord(TaskRecord(kTaskSystemFile, ResolveFolder(kFolderSystem), path));
  } else {
    ReplaceFileByVersion(g_run.tempFolder + FileNamePart(path), path);
  }
  // Waited for; its end is not looked at, so no handle is kept.
  if (TaskNumber8(task.field[4]) != 0)
    LaunchProgram(ResolveFolder(kFolderSystem) + "regsvr32.exe", "/S " + path, FolderPart(path),
                  true);
  else
    LaunchProgram(path, "", FolderPart(path), true);
}

void Association(const UserTask& task) {
  const std::string& extension = task.field[3];
  // An empty extension or one with a path in it would rewrite shared keys of the shell.
  if (extension.empty() || extension.find_first_of("\\/") != std::string::npos) return;
  if (task.field[2].empty() || !IsSafeTaskPath(task.field[2])) return;
  std::string program = g_run.installDir + task.field[2];
  int iconIndex = TaskNumber8(task.field[5]);
  std::string icon = ResolveIcon(task.field[6], iconIndex);
  std::string iconReference = icon == "|" ? std::string() : icon + "," + std::to_string(iconIndex);
  if (task.field[7] != "1" && !AskAssociation(extension)) return;
  RegisterFileType(extension, task.field[4], program, iconReference);
  AddRecord(TaskRecord(kTaskAssociation, extension, FileNamePart(program)));
}

using TaskHandler = void (*)(const UserTask&);
constexpr TaskHandler kTaskHandlers[kTaskTypeCount] = {
    DesktopLink,   StartMenuLink, DesktopUrl, StartMenuUrl, StartUpLink, CopyTaskFile,
    RegistryValue, Nothing,       IniValue,   SystemFile,   Association,
};

// The task lines in order, empty and missing ones left out. They are read in one go so that no
// task has to share the one open INI file with the descriptor.
std::vector<std::string> ReadTaskLines() {
  std::vector<std::string> lines;
  OpenIniFile(g_run.descriptorPath);
  IniDocument& ini = CurrentIniDocument();
  int count = TaskCount(ReadDescriptorNumber(ini, kKeyTaskNumber));
  for (int n = 1; n <= count; ++n) {
    std::string line = ReadTaskLine(ini, n);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  CloseIniFile();
  return lines;
}

}  // namespace

void RunUserTasks() {
  g_run.taskRecords.clear();
  for (const std::string& line : ReadTaskLines()) {
    UserTask task = ParseUserTask(line);
    if (task.type >= 0 && task.type < kTaskTypeCount) kTaskHandlers[task.type](task);
  }
}
