/*
 * Carries out the Removal plans built for task records and links by dispatching on their kind in
 * Act. Each planned item reports one progress step. Every failure sets g_uninstall.leftOver
 * through Note, and unsafe plans only set unsafeSkipped. An association removes its extension keys
 * at once but records its program in g_uninstall.associationPrograms, and
 * RemoveAssociationPrograms deletes those class keys later, so it must run after
 * RemoveTaskRecords. On the NT family the keys lie under HKEY_CLASSES_ROOT and "Applications\\";
 * otherwise they lie under HKEY_LOCAL_MACHINE's "Software\\Classes\\".
 */
#include "uninstall/task_removal.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "core/removal_plan.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "uninstall/progress_window.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_state.h"

namespace {

// Ends in a dot so an extension such as "txt" is appended directly.
const char kFileExtsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.";
const char kClassesKey[] = "Software\\Classes\\";

// Only ever sets the flag; a later success never clears an earlier failure.
void Note(bool removed) {
  if (!removed) g_uninstall.leftOver = true;
}

// A link or file, and the folders it leaves empty up to its kind's own folder.
void RemoveFileOf(const Removal& removal) {
  Note(RemoveFile(removal.path));
  // An empty keepFolder means no folder above the file is touched.
  if (!removal.keepFolder.empty()) RemoveEmptyFolders(FolderPart(removal.path), removal.keepFolder);
}

void RemoveValue(const Removal& removal) {
  // The plan holds the root key as a number, which is turned back into the predefined HKEY.
  HKEY root = reinterpret_cast<HKEY>(static_cast<uintptr_t>(removal.root));
  Note(RemoveRegistryValue(root, removal.key, removal.name));
}

void RemoveRegisteredFile(const Removal& removal) {
  if (FileExists(removal.path)) {
    // Quoted, unlike at installation: a path with blanks would otherwise be split.
    std::string regsvr32 = SystemFolderPath(false) + "\\regsvr32.exe";
    // regsvr32 from the system folder with /u (unregister) and /s (no message boxes), run in the
    // file's own folder.
    LaunchProgram(regsvr32, "/u /s \"" + removal.path + "\"", FolderPart(removal.path), true);
  }
  // The file goes whether or not unregistering worked.
  RemoveFileOf(removal);
}

std::string RegistryText(HKEY root, const std::string& key, const std::string& name) {
  std::string text;
  ReadRegistryString(root, key, name, text);
  return text;
}

// The open command of a program's class in the layout of this system.
std::string OpenCommandKey(const std::string& program, bool ntFamily) {
  // Example: "app.exe" gives "Applications\\app.exe\\shell\\open\\command" on NT, else
  // "Software\\Classes\\app.exe\\shell\\open\\command".
  return (ntFamily ? "Applications\\" : kClassesKey) + program + "\\shell\\open\\command";
}

void RemoveAssociation(const Removal& removal) {
  const bool nt = IsNtFamily();
  const std::string& extension = removal.extension;
  HKEY classes = nt ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE;
  // Example: "txt" gives ".txt" under HKEY_CLASSES_ROOT on NT, else "Software\\Classes\\.txt"
  // under HKEY_LOCAL_MACHINE.
  std::string extensionKey = (nt ? "." : std::string(kClassesKey) + ".") + extension;
  AssociationState state;
  state.extensionClass = RegistryText(classes, extensionKey, "");
  // The user's own program choice exists only in the NT layout.
  if (nt) state.chosenProgram = RegistryText(HKEY_CURRENT_USER, kFileExtsKey + extension,
                                              "Application");
  state.openCommand = RegistryText(classes, OpenCommandKey(removal.program, nt), "");
  // Taken over by another program since: the extension is that program's now.
  if (!IsProductAssociation(state, extension, removal.program, g_uninstall.progDir, nt)) return;

  if (nt) {
    std::string fileExts = kFileExtsKey + extension;
    // These deletes call DeleteRegistryValue directly, so no login is offered for them.
    Note(DeleteRegistryValue(HKEY_CURRENT_USER, fileExts, "Application"));
    RemoveRegistryKeyIfEmpty(HKEY_CURRENT_USER, fileExts);
    // Example: "txt" gives the class "txt_auto_file".
    std::string typeClass = extension + "_auto_file";
    Note(RemoveRegistryTree(HKEY_CLASSES_ROOT, typeClass + "\\DefaultIcon"));
    Note(DeleteRegistryValue(HKEY_CLASSES_ROOT, typeClass, ""));
    RemoveRegistryKeyIfEmpty(HKEY_CLASSES_ROOT, typeClass);
  }
  Note(DeleteRegistryValue(classes, extensionKey, ""));
  RemoveRegistryKeyIfEmpty(classes, extensionKey);
  // Other extensions may still use the program's class keys; they go at the end.
  std::vector<std::string>& programs = g_uninstall.associationPrograms;
  // Compared without case, so each program is kept once however many extensions it served.
  if (std::none_of(programs.begin(), programs.end(),
                   [&](const std::string& p) { return EqualsNoCase(p, removal.program); }))
    programs.push_back(removal.program);
}

void Act(const Removal& removal) {
  switch (removal.kind) {
    case RemovalKind::kNothing: break;
    // Nothing is touched; the run only ends up reporting that something was skipped.
    case RemovalKind::kUnsafe: g_uninstall.unsafeSkipped = true; break;
    case RemovalKind::kLink:
    case RemovalKind::kFile: RemoveFileOf(removal); break;
    case RemovalKind::kRegistryValue: RemoveValue(removal); break;
    case RemovalKind::kRegisteredFile: RemoveRegisteredFile(removal); break;
    case RemovalKind::kAssociation: RemoveAssociation(removal); break;
  }
}

}  // namespace

void RemoveTaskRecords() {
  const std::vector<std::string>& tasks = g_uninstall.data.tasks;
  // Reverse iteration removes the newest record first.
  for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
    Removal removal = PlanTaskRemoval(*task, g_uninstall.places);
    // Plans without a path, such as registry values, show the task text instead.
    ShowProgress(removal.path.empty() ? *task : removal.path);
    Act(removal);
  }
}

void RemoveStartMenuAndDesktopLinks() {
  const UninstallPlaces& places = g_uninstall.places;
  for (const std::string& link : g_uninstall.data.startMenuLinks) {
    Removal removal = PlanLinkRemoval(link, places.startMenu);
    ShowProgress(link);
    Act(removal);
  }
  // One step even when DesktopIcon is empty, matching the single desktop step that StepCount
  // counts.
  ShowProgress(g_uninstall.data.desktopIcon);
  Act(PlanLinkRemoval(g_uninstall.data.desktopIcon, places.desktop));
  // The Programs folder itself always stays.
  if (!places.startMenu.empty()) RemoveEmptyFolders(places.startMenu, places.programs);
}

void RemoveAssociationPrograms() {
  const bool nt = IsNtFamily();
  HKEY classes = nt ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE;
  for (const std::string& program : g_uninstall.associationPrograms) {
    std::string command = RegistryText(classes, OpenCommandKey(program, nt), "");
    // A command that no longer starts the product's program belongs to another program now, so its
    // class stays.
    if (!IsProductCommand(command, g_uninstall.progDir, program)) continue;
    // The whole class tree goes, open command and all.
    Note(RemoveRegistryTree(classes, (nt ? "Applications\\" : kClassesKey) + program));
  }
}
