#pragma once
// The uninstaller's run, from reading the record to the outcome.
#include <string>

// Removes the product installed in the folder of `starterPath` (the uninstaller file in the
// program directory) and returns the exit code (core/uninstall_exit_codes.h). Everything but the
// starter file and the program directory itself is removed here; `removeStarter` tells whether
// they may go once the starter has ended.
int RunUninstall(bool quiet, const std::string& starterPath, bool& removeStarter);
