#pragma once
// A program cannot delete its own file while it runs. The uninstaller the user starts (the
// starter, in the program directory) therefore copies itself to the temporary folder and lets
// the copy do the work: the copy hands the exit code back, waits for the starter to end and
// removes its file. The copy's own file is opened for deletion on close and handed to the copy,
// so the system removes it when the copy ends, without administrator rights or a restart.
#include <string>

#include "core/uninstall_command_line.h"

// Starter: runs the working copy and waits for its exit code. False when no copy could be
// started (the starter then works in place).
bool RunWorkingCopy(const std::string& starterPath, bool quiet, int& exitCode);

// Working copy: gives the exit code to the starter.
void ReportToStarter(const UninstallCommandLine& commandLine, int exitCode);

// Working copy: waits for the starter to end, then removes its file and the program directory
// when that is empty. False when the starter did not end in time or its file stayed.
bool RemoveStarter(const UninstallCommandLine& commandLine, const std::string& programDir);
