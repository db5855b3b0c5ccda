#include "setup/extra_programs.h"

#include <windows.h>

#include "install/programs.h"
#include "setup/file_system.h"
#include "setup/run_state.h"
#include "setup/system_library.h"
#include "setup/win32_handles.h"
#include "wizard/message_box.h"

bool RunBeforeSetup() {
  const SetupDescriptor& setup = g_run.setup;
  if (setup.beforeSetup.empty()) return true;
  std::string program = g_run.tempFolder + setup.beforeSetup;
  if (!FileExists(program)) {
    ShowMessage(" Kestravon  -  Error", "The installation is damaged or some files are missing.   ",
                kMessageStop);
    return false;
  }
  if (g_run.taskSelector != 1 && g_run.taskSelector != 2 && setup.prgFlag == 0) return true;
  g_run.beforeSetupProgram =
      StartProgram(program, setup.beforeParam, g_run.tempFolder, kWaitForProgram | kKeepProgramHandle);
  // A program that could not be started counts as one that did not ask to stop.
  if (g_run.beforeSetupProgram && GetProgramExitCode(g_run.beforeSetupProgram) == 1) return false;
  CloseProgram(g_run.beforeSetupProgram);
  g_run.beforeSetupProgram = 0;
  return true;
}

void RunAfterSetup() {
  const SetupDescriptor& setup = g_run.setup;
  if (setup.afterSetup.empty() || g_run.cancelled) return;
  if (g_run.taskSelector != 1 && g_run.taskSelector != 3) return;
  std::string program = g_run.tempFolder + setup.afterSetup;
  if (!FileExists(program)) return;
  g_run.afterSetupProgram =
      StartProgram(program, setup.afterParam, g_run.tempFolder, kWaitForProgram | kKeepProgramHandle);
  CloseProgram(g_run.afterSetupProgram);
  g_run.afterSetupProgram = 0;
}

void PromptForRestart() {
  LibraryHandle setupapi(LoadSystemLibrary("setupapi.dll"));
  if (!setupapi.Valid()) return;
  using PromptFn = INT(WINAPI*)(void*, HWND, BOOL);
  auto prompt = reinterpret_cast<PromptFn>(
      reinterpret_cast<void*>(GetProcAddress(setupapi.Get(), "SetupPromptReboot")));
  if (prompt) prompt(nullptr, nullptr, FALSE);
}

void StartInstalledProgram() {
  std::string program = g_run.installDir + g_run.setup.progExe;
  if (g_run.setup.progExe.empty() || !FileExists(program)) return;
  StartProgram(program, "", g_run.installDir, 0);
}
