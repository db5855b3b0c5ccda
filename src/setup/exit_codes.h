#pragma once
// The installer's exit codes: what a deployment script or a software-distribution tool reads to
// decide whether the installation worked. The README lists them for vendors and administrators.

enum ExitCode : int {
  kExitInstalled = 0,             // installed, or nothing to do (the run ended without installing)
  kExitCancelled = 1,             // cancelled by the user: the wizard's Cancel, Cancel at the
                                  // running-product warning, BeforeSetup's exit code 1
  kExitSetupPackageDamaged = 2,   // the installer's own package missing, damaged or not extracted
                                  // (BeforeSetup missing from it included); nothing installed
  kExitProductPackageFailed = 3,  // the product package missing, damaged or partly extracted;
                                  // the installation is incomplete
  kExitFilesNotWritten = 4,       // files that could not be written (product files, copies of
                                  // the user tasks, the uninstall record); incomplete
};

// The exit code of this run, from what the run state recorded. When several things went wrong
// the first of the list above counts.
ExitCode RunExitCode();
