#pragma once
// The programs a run starts around the installation: BeforeSetup, AfterSetup, the installed
// program, and the restart prompt.

// Runs BeforeSetup when the descriptor names one. False when the run must end here: the file is
// missing from the package (after telling the user; a damaged installer) or the program ended
// with exit code 1 (the installation is cancelled).
bool RunBeforeSetup();

// Runs AfterSetup and waits for it, when it is named, present, the wizard was not cancelled and
// the task selector is 1 or 3.
void RunAfterSetup();

// Asks the user to restart the machine (SetupPromptReboot).
void PromptForRestart();

// Starts installation directory + ProgExe without waiting, when it exists.
void StartInstalledProgram();
