#pragma once
// Shared by the wizard's files: the window, its controls by number, and the page helpers.
#include <windows.h>

#include <string>

#include "wizard/wizard_window.h"

extern HWND g_wizard;

HWND WizardControl(int number);
void ShowWizardControl(int number, bool show);
void SetWizardText(int number, const std::string& text);
std::string WizardText(int number);

// ProgExe names an .exe (extension compared in lower case): only then is it offered to start.
bool ProgramIsExe();

// The installation on page 5, run by the Install button (wizard_install.cpp).
void RunWizardInstallation();
