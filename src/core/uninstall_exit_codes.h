#pragma once
// Exit codes of uninstall.exe, for deployment tools that run it with /Q (README, "Uninstalling").
// Codes 1 to 4 mean that nothing was removed.

enum UninstallExitCode : int {
  kUninstallRemoved = 0,          // everything the record names was removed
  kUninstallCancelled = 1,        // the user said no, or BeforeUninst ended with exit code 1
  kUninstallRecordDamaged = 2,    // uninstall.dat missing, empty, unreadable or not a record
  kUninstallRecordForeign = 3,    // its ProgDir names another folder than the uninstaller's
  kUninstallProductRunning = 4,   // with /Q: the product's program runs
  kUninstallIncomplete = 5,       // something recorded could not be removed (in use, no rights);
                                  // the uninstaller, its record and the programs-list entry stay
                                  // so that it can run again
  kUninstallUnsafeSkipped = 6,    // entries pointing out of the places their kind allows were
                                  // skipped; everything else was removed
};

// The result of a removal run: what remains for another run counts before what never can be.
inline int RemovalExitCode(bool leftOver, bool unsafeSkipped) {
  return leftOver        ? kUninstallIncomplete
         : unsafeSkipped ? kUninstallUnsafeSkipped
                         : kUninstallRemoved;
}
