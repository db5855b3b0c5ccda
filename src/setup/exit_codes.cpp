#include "setup/exit_codes.h"

#include "platform/run_state.h"

// Checked in the enum's order, so a cancelled run reports 1 even when files also failed to be
// written.
ExitCode RunExitCode() {
  if (g_run.cancelled) return kExitCancelled;
  if (g_run.setupPackageDamaged) return kExitSetupPackageDamaged;
  if (g_run.productPackageFailed) return kExitProductPackageFailed;
  if (g_run.filesNotWritten) return kExitFilesNotWritten;
  return kExitInstalled;
}
