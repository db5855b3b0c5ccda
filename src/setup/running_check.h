#pragma once
// The guard against installing over a running product: the product's named mutex, or without
// one a process with the product's program name, and the warning that asks to close it.
#include <string>

// Tests g_run.setup.mutexString (or g_run.setup.progExe) and sets g_run.productRunning. When the
// product runs, warns with OK and Cancel. False only when the user chose Cancel, which cancels
// the run (g_run.cancelled); the caller then deletes the temporary folder and ends the run.
bool CheckProductRunning();
