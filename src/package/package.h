#pragma once
// The open package of the process (its directory read into an entry list) and its extraction.
#include <cstdint>
#include <string>
#include <vector>

#include "core/package_format.h"

using ProgressCallback = void (*)();

struct PackageState {
  std::string path;
  uint32_t dataStart = 0;
  uint32_t directorySize = 0;
  uint32_t totalSize = 0;
  ProgressCallback progress = nullptr;
  std::vector<PackageEntry> entries;
  size_t current = 0;  // entry that extraction handles
};

extern PackageState g_package;

bool OpenPackage(const std::string& path, ProgressCallback progress);
void ClosePackage();
bool ExtractPackage(const std::string& targetFolder, const std::string& noCopyList);
void CreateFolderPath(const std::string& path);

// Locates the product package (setup.pck in the temporary folder, or the split .pkj beside the
// installer) and extracts it into the program directory.
void InstallProductPackage(bool showProgress);
void AdvanceInstallProgress();
