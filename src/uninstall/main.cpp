// Entry point of the uninstaller uninstall.exe.
#include <windows.h>
#include <commctrl.h>

#include "core/command_line.h"
#include "core/text.h"
#include "core/uninstall_command_line.h"
#include "core/uninstall_exit_codes.h"
#include "platform/private_heap.h"
#include "platform/program_start.h"
#include "platform/system_library.h"
#include "uninstall/uninstall_run.h"
#include "uninstall/working_copy.h"

namespace {
std::string ModulePath() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

int Run() {
  LoadLibrariesFromSystemFolderOnly();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  UninstallCommandLine commandLine =
      ParseUninstallCommandLine(ArgumentsAfterProgramName(GetCommandLineA()));
  bool removeStarter = false;
  if (!commandLine.from.empty()) {
    // The working copy.
    int code = RunUninstall(commandLine.quiet, commandLine.from, removeStarter);
    ReportToStarter(commandLine, code);
    if (removeStarter) RemoveStarter(commandLine, FolderPart(commandLine.from));
    return code;
  }
  std::string self = ModulePath();
  int code = 0;
  if (!self.empty() && RunWorkingCopy(self, commandLine.quiet, code)) return code;
  // No copy could run: work in place. This file then stays, so the run cannot be complete.
  code = RunUninstall(commandLine.quiet, self, removeStarter);
  return code == kUninstallRemoved ? kUninstallIncomplete : code;
}
}  // namespace

// The process starts here (the linker's default entry point name), without the C runtime's
// start-up code (platform/program_start.h).
extern "C" void WinMainCRTStartup() {
  RunGlobalConstructors();
  int code = Run();
  // ExitProcess runs no static destructors, so nothing touches the heap after this.
  DestroyPrivateHeap();
  ExitProcess(static_cast<UINT>(code));
}
