#pragma once
#include <string>

// The private temporary folder of a run: system temporary folder + braced GUID + backslash.
std::string MakeTempFolderPath();
bool CreateTempFolder(const std::string& path);
// Deletes g_run.tempFolder with everything in it; what is still in use stays.
void DeleteTempFolder();
