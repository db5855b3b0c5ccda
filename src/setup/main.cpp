// Entry point of the installer stub.
#include <windows.h>

#include "platform/private_heap.h"
#include "setup/run_sequence.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const ExitCode exitCode = RunSetup(instance);
  // ExitProcess runs no static destructors, so nothing touches the heap after this.
  DestroyPrivateHeap();
  ExitProcess(exitCode);
}
