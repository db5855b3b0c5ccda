#pragma once
// The quiet installation run (switch /Q): the whole installation without the wizard, then its own
// end steps (AfterSetup, temporary folder, restart prompt).

void RunInstallation();

// Copies the updater's language file (language file name up to its first "." + ".upd", from the
// temporary folder) to installation directory + "kvIUpd\raVAzuvavi.lng", when it exists.
void CopyUpdaterLanguageFile();
