#pragma once
// Runs a program of ours (an installer, an uninstaller) as its own process and answers the
// windows it shows as a user would: message boxes (#32770 dialogs) and the windows of our own
// window class, also those of the helper processes it starts from a given folder (the
// uninstaller's working copy in the temporary folder).
#include <windows.h>

#include <string>
#include <vector>

#include "run_program.h"

// A window the program is expected to show, and the button to press: IDYES, IDNO, IDOK... for a
// message box, or the control number of a button of our own window class, pressed as soon as it
// is enabled.
struct DialogAnswer {
  std::string title;          // exact window title
  int button;
  std::string textPart = {};  // when given, the window's text must hold it
};

// A window the program showed while it ran.
struct ShownDialog {
  std::string title;
  std::string text;       // a message box's message (control 0xFFFF); for our own windows the
                          // texts of all their controls, one a line
  bool answered = false;  // it matched an expected answer; otherwise the test closed it
};

struct InstallerRun {
  int exitCode = -1;  // -1: not started or killed after the time limit
  std::vector<ShownDialog> dialogs;
};

struct ProgramRunOptions {
  std::string commandLine;      // as CreateProcessA takes it (no application name)
  std::string workingFolder;    // empty: the test's own
  EnvironmentChanges environment;
  std::vector<DialogAnswer> answers;
  std::string helperFolder;     // windows of processes whose program lies here count as well
  DWORD timeoutMs = 90000;
};

// Answers each expected window once, in any order; closes unexpected message boxes with their
// Cancel, No or OK button. Waits until the started process ends or the time is up (then kills it).
InstallerRun RunAnswering(const ProgramRunOptions& options);

// Runs an uninstaller command line (the programs list's "UninstallString", as written) with
// `temp` as its temporary folder, where its working copy runs and shows its windows.
InstallerRun RunUninstaller(const std::string& commandLine, const std::string& temp,
                            const std::vector<DialogAnswer>& answers = {});
