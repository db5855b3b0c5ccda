#include "setup/run_sequence.h"

#include <windows.h>
#include <commctrl.h>

#include "core/command_line.h"
#include "core/interface_texts.h"
#include "core/text.h"
#include "install/installation.h"
#include "install/script_task.h"
#include "package/package.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/run_state.h"
#include "platform/system_library.h"
#include "setup/descriptor_file.h"
#include "setup/extra_programs.h"
#include "setup/running_check.h"
#include "setup/temp_folder.h"
#include "ui/login_window.h"
#include "ui/message_box.h"
#include "wizard/language.h"
#include "wizard/wizard.h"

namespace {
void ReadInstallerPath() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  g_run.installerPath.assign(path, n < MAX_PATH ? n : 0);
  g_run.installerFolder = FolderPart(g_run.installerPath);
}

// The installer's own package is missing or damaged: nothing in it can be trusted, so nothing is
// installed. The quiet run adds no box of its own; its exit code tells.
bool RefuseDamagedInstaller() {
  g_run.setupPackageDamaged = true;
  if (!g_run.quiet) ShowDamagedInstallation();
  DeleteTempFolder();
  return false;
}

// Start-up through the checks; false when the run ends before installing.
bool StartUp() {
  CommandLine commandLine = ParseCommandLine(ArgumentsAfterProgramName(GetCommandLineA()));
  g_run.quiet = commandLine.quiet;
  g_run.programDirSwitch = commandLine.programDir;
  g_run.startMenuSwitch = commandLine.startMenu;
  g_run.taskSelector = commandLine.taskSelector;

  g_run.tempFolder = MakeTempFolderPath();
  ReadInstallerPath();
  g_run.descriptorPath = g_run.tempFolder + "setup.ini";
  SetEnvironmentVariableA("SetupExeDir", g_run.installerFolder.c_str());

  // Messages before the language file is loaded use the built-in wording.
  ResetInterfaceTexts(g_run.setup.titel, g_run.setup.version);
  if (!WithAdministratorRetry([] { return CreateTempFolder(g_run.tempFolder); })) ShowCopyError();

  // Without a temporary folder path (no temporary folder or no GUID from the system) the package
  // would land in the current folder: leave it packed, the run then has no descriptor.
  if (!g_run.tempFolder.empty()) {
    const bool opened = OpenPackage(g_run.installerPath, nullptr);
    // A raw product package is read from the installer itself later: no copy to write and read.
    if (opened) g_run.productPackage = LeaveEntryInPlace("setup.pck");
    const bool extracted = opened && ExtractPackage(g_run.tempFolder, "");
    ClosePackage();
    if (opened && !extracted) ShowCopyError();
    if (!extracted) return RefuseDamagedInstaller();
  }

  ReadDescriptorFirstPass();
  LoadLanguage();

  if (!CheckProductRunning()) {
    DeleteTempFolder();
    return false;
  }
  return RunBeforeSetup();  // a false here leaves the temporary folder for inspection
}

// The quiet run's own end: no program to start.
void QuietEnd() {
  EndAdministratorLogin();
  RunAfterSetup();
  DeleteTempFolder();
  if (g_run.restartRequest) PromptForRestart();
}

void EndPhase() {
  EndAdministratorLogin();
  RunAfterSetup();
  DeleteTempFolder();
  if (g_run.restartRequest) PromptForRestart();
  else if (g_run.startRequest) StartInstalledProgram();
}
}  // namespace

ExitCode RunSetup(HINSTANCE instance) {
  g_run = RunState{};
  g_run.module = instance;
  LoadLibrariesFromSystemFolderOnly();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  StartScriptEngine();

  if (StartUp()) {
    if (g_run.quiet) {
      // Without a descriptor every key has its default, which would install into the bare
      // Program Files folder and leave an uninstall record there: install nothing instead.
      if (FileExists(g_run.descriptorPath)) {
        ReadDescriptorSecondPass();
        RunInstallation();
        QuietEnd();
      } else {
        g_run.setupPackageDamaged = true;
        DeleteTempFolder();
      }
    } else {
      const SetupDescriptor& setup = g_run.setup;
      // The second pass only once the window exists: without a wizard nothing is installed, and
      // the descriptor's start request must not start a program of an earlier installation.
      if (OpenWizard(setup.version.empty() ? setup.titel : setup.titel + " " + setup.version)) {
        ReadDescriptorSecondPass();
        RunWizard();
      }
      EndPhase();
    }
  }
  CloseIniFile();
  StopScriptEngine();
  return RunExitCode();
}
