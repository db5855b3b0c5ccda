/*
 * Starts the descriptor's helper programs from the run's temporary folder and records outcomes in
 * g_run. A missing BeforeSetup marks the setup package damaged; its exit code 1 marks the run
 * cancelled. The task selector from the command line decides which helpers run. Handles of started
 * helpers are kept in g_run and reset to 0 after closing.
 */
#include "setup/extra_programs.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/programs.h"
#include "platform/run_state.h"
#include "platform/system_library.h"
#include "ui/message_box.h"

bool RunBeforeSetup() {
  const SetupDescriptor& setup = g_run.setup;
  // No BeforeSetup named: nothing to run, and the run goes on.
  if (setup.beforeSetup.empty()) return true;
  std::string program = g_run.tempFolder + setup.beforeSetup;
  if (!FileExists(program)) {
    g_run.setupPackageDamaged = true;
    ShowDamagedInstallation();
    return false;
  }
  // The file's presence is checked first, so a missing program counts as damage even when this
  // test skips running it; for example, selector 3 with PrgFlag 0 returns true without starting
  // it.
  if (g_run.taskSelector != 1 && g_run.taskSelector != 2 && setup.prgFlag == 0) return true;
  g_run.beforeSetupProgram =
StartProgram(program, setup.beforeParam, g_run.tempFolder, true);
  // A program that could not be started counts as one that did not ask to stop. Exit code 1 is
  // the program's way of cancelling the installation (a question it asked the user, a check).
  if (g_run.beforeSetupProgram && GetProgramExitCode(g_run.beforeSetupProgram) == 1) {
    g_run.cancelled = true;
    return false;
  }
  CloseProgram(g_run.beforeSetupProgram);
  g_run.beforeSetupProgram = 0;
  return true;
}

void RunAfterSetup() {
  const SetupDescriptor& setup = g_run.setup;
  // A cancelled run never starts AfterSetup; a missing AfterSetup file is skipped silently, unlike
  // BeforeSetup.
  if (setup.afterSetup.empty() || g_run.cancelled) return;
  // Only selectors 1 and 3, whereas BeforeSetup runs for 1 or 2 or whenever PrgFlag is set.
  if (g_run.taskSelector != 1 && g_run.taskSelector != 3) return;
  std::string program = g_run.tempFolder + setup.afterSetup;
  if (!FileExists(program)) return;
  g_run.afterSetupProgram =
StartProgram(program, setup.afterParam, g_run.tempFolder, true);
  CloseProgram(g_run.afterSetupProgram);
  g_run.afterSetupProgram = 0;
}

void PromptForRestart() {
  // setupapi.dll is loaded by full path from the system folder; when it or SetupPromptReboot is
  // missing, no prompt is shown.
  LibraryHandle setupapi(LoadSystemLibrary("setupapi.dll"));
  using PromptFn = INT(WINAPI*)(void*, HWND, BOOL);
  // With no file queue and ScanOnly FALSE, SetupPromptReboot asks the user unconditionally.
  if (auto prompt = ProcAddress<PromptFn>(setupapi.Get(), "SetupPromptReboot"))
    prompt(nullptr, nullptr, FALSE);
}

void StartInstalledProgram() {
  std::string program = g_run.installDir + g_run.setup.progExe;
  // Nothing starts when ProgExe is empty or the file is not there; a missing program is not
  // reported.
  if (g_run.setup.progExe.empty() || !FileExists(program)) return;
  LaunchProgram(program, "", g_run.installDir, false);
}
