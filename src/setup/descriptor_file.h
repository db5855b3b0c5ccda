#pragma once
// The setup descriptor on disk (temporary folder + "setup.ini") and the install settings in the
// registry. Each read opens the descriptor, reads into g_run.setup and closes it again, so the
// one INI file of the process is free between the reads.
#include <string>

#include "core/descriptor.h"

// At start-up, right after the setup package is unpacked.
void ReadDescriptorFirstPass();
// When the wizard is prepared or the quiet run starts: the saved install settings, then the
// second-pass keys with the /P and /S switches; sets the start and restart requests.
void ReadDescriptorSecondPass();
// When Install is pressed: the lines of the progress list and ProgLink again.
void ReadDescriptorAtInstall();

// HKEY_CURRENT_USER\SOFTWARE\Kestravon\<GUID>; values that are missing or too long read empty.
InstallSettings ReadInstallSettings();
// Writes InstallDir, StartMenu and DesktopIcon ("1" or "0"), in this order. Nothing is written
// for a product without a GUID. Failures are not reported.
void WriteInstallSettings(const std::string& installDir, const std::string& startMenu,
                          bool desktopIcon);
