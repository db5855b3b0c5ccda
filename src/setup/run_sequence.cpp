#include "setup/run_sequence.h"

#include <windows.h>

#include "core/text.h"
#include "setup/admin.h"
#include "setup/run_state.h"
#include "setup/temp_folder.h"

namespace {
void ReadInstallerPath() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  g_run.installerPath.assign(path, n < MAX_PATH ? n : 0);
  g_run.installerFolder = FolderPart(g_run.installerPath);
}

void EndPhase() {
  EndAdministratorLogin();
  DeleteTempFolder();
}
}  // namespace

void RunSetup(HINSTANCE instance) {
  g_run = RunState{};
  g_run.module = instance;
  // Libraries loaded later come from the system folder, never from the installer's own folder.
  SetDllDirectoryA("");

  g_run.tempFolder = MakeTempFolderPath();
  ReadInstallerPath();
  g_run.descriptorPath = g_run.tempFolder + "setup.ini";
  SetEnvironmentVariableA("SetupExeDir", g_run.installerFolder.c_str());

  WithAdministratorRetry([] { return CreateTempFolder(g_run.tempFolder); });

  EndPhase();
}
