#pragma once
// The quiet installation run (switch /Q): the whole installation without the wizard. Its end
// steps (AfterSetup, temporary folder, restart prompt) are the run sequence's.

// Expects the descriptor's second pass to have been read.
void RunInstallation();

// Copies the updater's language file (language file name up to its first "." + ".upd", from the
// temporary folder or a subfolder of it) to installation directory + "kvIUpd\raVAzuvavi.lng",
// when it exists. Both the quiet and the wizard's installation call it.
void CopyUpdaterLanguageFile();

// The descriptor's read when the installation starts: the progress list's lines (Date, Author,
// EMail) and ProgLink again.
void ReadDescriptorAtInstall();
