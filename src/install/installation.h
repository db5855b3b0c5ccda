#pragma once
// The quiet installation run (switch /Q): the whole installation without the wizard. Its end
// steps (AfterSetup, temporary folder, restart prompt) are the run sequence's.
#include <string>

// Expects the descriptor's second pass to have been read.
void RunInstallation();

// The steps the quiet run and the wizard's installation share.

// The installation directory: the program directory with a trailing backslash, also exported
// as the environment variable "InstallDir" for every program started from now on.
void SetInstallationDirectory(const std::string& programDir);
// The system's installed-programs entry (not for NoUninstall or an empty ProgLink).
void WriteInstalledProgramsEntry();
// installation directory + ProgExe on the desktop, named ProgLink; remembered for the uninstaller.
void CreateDesktopShortcut();
// The uninstall record, unless NoUninstall; then the task records are dropped.
void KeepUninstallRecord();

// Copies the updater's language file (language file name up to its first "." + ".upd", from the
// temporary folder or a subfolder of it) to installation directory + "kvIUpd\raVAzuvavi.lng",
// when it exists. Both the quiet and the wizard's installation call it.
void CopyUpdaterLanguageFile();

// The descriptor's read when the installation starts: the progress list's lines (Date, Author,
// EMail) and ProgLink again.
void ReadDescriptorAtInstall();
