#pragma once
#include <string>

// The private temporary folder of a run: system temporary folder + braced GUID + backslash.
std::string MakeTempFolderPath();
bool CreateTempFolder(const std::string& path);
// Deletes the files directly in g_run.tempFolder, then the folder; what is still in use stays.
void DeleteTempFolder();
