#pragma once
// The user's choices of a wizard installation, kept in the registry so that the next run of the
// same product proposes them again: HKEY_CURRENT_USER\SOFTWARE\Kestravon\<GUID>.
#include <string>

#include "core/descriptor.h"

// Values that are missing or too long read empty.
InstallSettings ReadInstallSettings();

// Writes InstallDir, StartMenu and DesktopIcon ("1" or "0"), in this order. Nothing is written
// for a product without a GUID. Failures are not reported.
void WriteInstallSettings(const std::string& installDir, const std::string& startMenu,
                          bool desktopIcon);
