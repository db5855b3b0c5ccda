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

namespace {

void CreateDesktopShortcut() {
  const SetupDescriptor& setup = g_run.setup;
  std::string target = g_run.installDir + setup.progExe;
  std::string link = ResolveFolder(kFolderDesktop) + setup.progLink + ".lnk";
  // The uninstaller removes the link it is told about, so only a link that was made is named.
  if (CreateShortcut(target, link, g_run.installDir, setup.progParameter, 1, "", 0, "|", 0))
    g_run.desktopLinkPath = link;
}
}  // namespace

void CopyUpdaterLanguageFile() {
  std::string name = UpdaterFileName(g_run.languageFile);
  if (name.empty() || name.find_first_of("\\/") != std::string::npos) return;
  std::string source = g_run.tempFolder + name;
  if (!FileExists(source)) return;
  std::string target = g_run.installDir + kUpdaterLanguagePath;
  std::string folder = FolderPart(target);
  if (!FolderExists(folder)) EnsureFolder(folder);
  CopyFileA(source.c_str(), target.c_str(), FALSE);
}

void ReadDescriptorAtInstall() {
  OpenIniFile(g_run.descriptorPath);
  ReadInstallTimeValues(CurrentIniDocument(), g_run.setup);
  CloseIniFile();
}

void RunInstallation() {
  SetupDescriptor& setup = g_run.setup;
  g_run.installDir = WithBackslash(setup.programDir);
  SetEnvironmentVariableA("InstallDir", g_run.installDir.c_str());
  g_run.startRequest = false;  // a quiet run never starts the installed program

  InstallProductPackage(false);
  CopyUpdaterLanguageFile();

  if (!setup.progLink.empty() && setup.noUninstall == 0)
    WriteUninstallEntry(setup.progLink, setup.titel + "  " + setup.version, "", setup.web, "",
                        g_run.installDir + setup.progExe, g_run.installDir + "uninstall.exe");
  if (setup.desktopIconChoice != 0) CreateDesktopShortcut();
  if (setup.startMenu != 0) CreateStartMenuShortcuts(setup.startMenuFolder);

  RunUserTasks();
  if (setup.noUninstall == 0)
    WriteUninstallRecord();
  else
    g_run.taskRecords.clear();

  if (!setup.scriptFile.empty()) RunScriptTask(g_run.tempFolder + setup.scriptFile);
}
