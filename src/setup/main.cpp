// Entry point of the installer stub.
#include <windows.h>

#include "platform/private_heap.h"
#include "platform/program_start.h"
#include "setup/run_sequence.h"

// The process starts here (the linker's default entry point name), without the C runtime's
// start-up code (platform/program_start.h).
extern "C" void WinMainCRTStartup() {
  RunGlobalConstructors();
  const ExitCode exitCode = RunSetup(GetModuleHandleA(nullptr));
  // ExitProcess runs no static destructors, so nothing touches the heap after this.
  DestroyPrivateHeap();
  ExitProcess(exitCode);
}
