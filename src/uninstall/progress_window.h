#pragma once
// The uninstaller's window: what is removed, a status line and progress while it works, the
// outcome and an OK button at the end. Positions are 96-DPI pixels.

// Numbers of the window and its controls.
enum : int {
  kUninstallWindowNumber = 6,
  kUninstallInfo = 61,      // Uninstaller/UninstInfo
  kUninstallProduct = 62,   // the product's name
  kUninstallStatus = 63,    // the item being removed; at the end Uninstaller/Status or /Error
  kUninstallProgress = 64,
  kUninstallOk = 65,        // Uninstaller/OK, disabled while working; Uninstaller/Ready at the end
};

// Builds and shows the window (g_uninstall.window); nothing with /Q or when it cannot be made.
void OpenProgressWindow(int steps);

// The next step begins: its text on the status line, the bar moved on, the window repainted
// (clicks made meanwhile are dropped).
void ShowProgress(const std::string& item);

// Shows the outcome (Uninstaller/Status or /Error) and waits for the button or the close box;
// then destroys the window.
void ShowOutcome(bool success);
