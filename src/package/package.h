#pragma once
// The open package of the process (its directory read into an entry list) and its extraction.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/package_format.h"

using ProgressCallback = void (*)();

struct PackageState {
  std::string path;
  uint32_t base = 0;  // where the package starts in its file; its positions count from here
  uint32_t dataStart = 0;
  uint32_t directorySize = 0;
  uint32_t totalSize = 0;
  ProgressCallback progress = nullptr;
  std::vector<PackageEntry> entries;
  size_t current = 0;  // entry that extraction handles
  size_t leftInPlace = SIZE_MAX;  // entry that extraction skips: its data is read in place
  // What the last extraction could not do, told apart for the exit code: entries whose data was
  // unreadable, damaged or unsafe, and files that could not be created or written.
  uint32_t damagedEntries = 0;
  uint32_t unwrittenFiles = 0;
};

extern PackageState g_package;

// Reads the directory of the package at `path`, or of the one in `range` of that file. False,
// with an empty entry list, when the file is missing, a folder, empty, 2 GiB or longer, the range
// lies outside it, or the package has no "Pack" signature or a damaged directory.
bool OpenPackage(const std::string& path, ProgressCallback progress, PackageRange range = {});
void ClosePackage();

// The open package's raw file entry `name` (compared without case), for reading it in place: its
// range in the package's file, and extraction then leaves it out. A zero size when there is no
// such entry or it is stored compressed.
PackageRange LeaveEntryInPlace(std::string_view name);

// Extracts every entry of the open package below `targetFolder`. False when at least one file
// entry was not written: kept by the no-copy list, refused (unsafe name, 2 GiB or more, damaged
// data, unreadable package: counted in damagedEntries) or not creatable even after the
// administrator retry (counted in unwrittenFiles). True when the package has no entries.
bool ExtractPackage(const std::string& targetFolder, const std::string& noCopyList);

// Creates every missing folder along `path` whose name is followed by a backslash or slash.
void CreateFolderPath(const std::string& path);

// The product package: the split .pkj beside the installer (SplitPackagePath) or setup.pck in
// the temporary folder.
std::string ProductPackagePath(const std::string& installerPath, const std::string& tempFolder,
                               bool split);

// Locates the product package (the split .pkj beside the installer, else setup.pck: in the
// installer itself when stored raw there, or in the temporary folder) and extracts it into the
// program directory. A package that is missing, damaged or only partly extracted, and files that
// could not be written, are noted in the run state for the exit code; outside the quiet run the
// copy-error box reports them.
void InstallProductPackage(bool showProgress);

// Progress of the product installation: a running total of the unpacked bytes of the files
// written, reported to a hook that the wizard sets (none by default).
using InstallProgressHook = void (*)(uint32_t position, uint32_t maximum);
void SetInstallProgressHook(InstallProgressHook hook);
void AdvanceInstallProgress();
uint32_t InstallProgressPosition();
