#pragma once
// The installer's one message box: owned by the installer's foreground window, with the
// installer's other windows disabled while it is shown.
#include <string>

enum : unsigned {
  kMessageStop = 0x10,            // OK button, stop icon
  kMessageQuestion = 0x24,        // Yes and No, question icon
  kMessageOkCancelWarn = 0x131,   // OK and Cancel, exclamation icon, Cancel default
};

int ShowMessage(const std::string& title, const std::string& message, unsigned style);

// The copy-error box (Requester/RQ6): a file or the temporary folder could not be written.
void ShowCopyError();

// The damaged-installation box, in its built-in wording: shown also before any language file is
// loaded (the installer's own package missing or damaged, a BeforeSetup program missing from it).
void ShowDamagedInstallation();
