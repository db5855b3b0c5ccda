#pragma once
// File associations: the question to the user and the registry entries that make the shell open
// files of an extension with a program of the product.
#include <string>

// Asks whether files of the extension (without the dot) shall open with the program; true only
// for the answer Yes.
bool AskAssociation(const std::string& extension);

// Writes the entries for the layout of this system (NT family or older). The icon reference is
// "file,index" or empty. Failed writes are skipped.
void RegisterFileType(const std::string& extension, const std::string& description,
                      const std::string& program, const std::string& iconReference);

// The same with the layout chosen by the caller (the older layout writes under
// HKEY_LOCAL_MACHINE\Software\Classes).
void RegisterFileTypeLayout(const std::string& extension, const std::string& description,
                            const std::string& program, const std::string& iconReference,
                            bool ntFamily);
