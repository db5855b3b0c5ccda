/*
 * Runs the quiet installation and provides the steps it shares with the wizard, all working on the
 * shared run state g_run. SetInstallationDirectory must come first, because each later step joins
 * names to g_run.installDir. RunInstallation installs the package and then copies the updater
 * language file. It then writes the programs entry and makes the links, runs the user tasks, keeps
 * the uninstall record and finally runs the script. The record is kept after the links and tasks
 * whose results, such as desktopLinkPath, it names.
 */
#include "install/installation.h"

#include <windows.h>

#include <string>

#include "core/placeholders.h"
#include "core/text.h"
#include "core/user_task.h"
#include "install/folders.h"
#include "install/script_task.h"
#include "install/shortcuts.h"
#include "install/uninstall_record.h"
#include "install/user_tasks.h"
#include "package/package.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/run_state.h"

void SetInstallationDirectory(const std::string& programDir) {
  // "C:\App" and "C:\App\" both give "C:\App\", so names such as ProgExe and "uninstall.exe" can
  // be appended directly.
  g_run.installDir = WithBackslash(programDir);
  SetEnvironmentVariableA("InstallDir", g_run.installDir.c_str());
}

void WriteInstalledProgramsEntry() {
  const SetupDescriptor& setup = g_run.setup;
  if (setup.progLink.empty() || setup.noUninstall != 0) return;
  // The display text is the title, two blanks and the version, for example "Tool  1.2". The
  // uninstaller is expected at installation directory + "uninstall.exe".
  WriteUninstallEntry(setup.progLink, setup.titel + "  " + setup.version, "", setup.web, "",
                      g_run.installDir + setup.progExe, g_run.installDir + "uninstall.exe");
}

void CreateDesktopShortcut() {
  const SetupDescriptor& setup = g_run.setup;
  std::string target = g_run.installDir + setup.progExe;
  // ".lnk" is always appended here, unlike WithLnkSuffix, so ProgLink "Tool" gives
  // Desktop\Tool.lnk.
  std::string link = ResolveFolder(kFolderDesktop) + setup.progLink + ".lnk";
  // The uninstaller removes the link it is told about, so only a link that was made is named.
  if (CreateShortcut(target, link, g_run.installDir, setup.progParameter, 1, "", 0, "|", 0))
    g_run.desktopLinkPath = link;
}

void KeepUninstallRecord() {
  if (g_run.setup.noUninstall == 0)
    WriteUninstallRecord();
  else
    g_run.taskRecords.clear();
}

void CopyUpdaterLanguageFile() {
  // The name may hold a subfolder of the setup package (lng\B.upd); it never leaves the folder.
  std::string name = UpdaterFileName(g_run.languageFile);
  if (name.empty()) return;
  // The name may include a subfolder, so "lng\B.upd" is read from the temporary folder's lng
  // subfolder.
  std::string source = g_run.tempFolder + name;
  if (!FileExists(source)) return;
  std::string target = g_run.installDir + kUpdaterLanguagePath;
  std::string folder = FolderPart(target);
  // A failure here is not checked separately: the copy below then fails and is counted through
  // filesNotWritten.
  if (!FolderExists(folder)) EnsureFolder(folder);
  // FALSE lets the copy overwrite an existing file. A failed copy only sets the flag and the
  // installation goes on.
  if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) g_run.filesNotWritten = true;
}

void ReadDescriptorAtInstall() {
  // ReadInstallTimeValues works on the document opened just before, so it has to run between
  // OpenIniFile and CloseIniFile.
  OpenIniFile(g_run.descriptorPath);
  ReadInstallTimeValues(CurrentIniDocument(), g_run.setup);
  CloseIniFile();
}

void RunInstallation() {
  const SetupDescriptor& setup = g_run.setup;
  SetInstallationDirectory(setup.programDir);
  g_run.startRequest = false;  // a quiet run never starts the installed program

  InstallProductPackage(false);
  CopyUpdaterLanguageFile();
  WriteInstalledProgramsEntry();
  // The desktop link and the start-menu links are made only when the descriptor's choices are
  // nonzero.
  if (setup.desktopIconChoice != 0) CreateDesktopShortcut();
  if (setup.startMenu != 0) CreateStartMenuShortcuts(setup.startMenuFolder);
  RunUserTasks();
  KeepUninstallRecord();
  // The script runs last, after the uninstall record is kept, and its name is joined to the
  // temporary folder.
  if (!setup.scriptFile.empty()) RunScriptTask(g_run.tempFolder + setup.scriptFile);
}
