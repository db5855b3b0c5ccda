#pragma once
// Helpers for tests that write packages and look at what extraction left on disk (Win32); plain
// file and folder helpers are in win32_helpers.h.
#include <cstdint>
#include <string>
#include <vector>

#include "core/package_writer.h"

// One entry of a test package. Folder names end in a backslash.
struct FixtureEntry {
  std::string name;
  uint32_t kind = kEntryFile;
  std::string data;
  uint64_t creationTime = 0;
  uint64_t lastWriteTime = 0;
};

// Creation and last-write FILETIME of a file; 0 when it cannot be read.
uint64_t CreationTimeOf(const std::string& path);
uint64_t LastWriteTimeOf(const std::string& path);
bool SetTimes(const std::string& path, uint64_t creation, uint64_t lastWrite);
// Whether files in `folder` keep a creation time that was set (Wine on a Linux file system
// reports the last-write time instead).
bool FileSystemKeepsCreationTimes(const std::string& folder);

// The package bytes: `prefix`, then the entries (JC blocks where smaller when `compress`), then
// the directory and trailer.
std::vector<uint8_t> BuildPackage(const std::vector<FixtureEntry>& entries,
                                  const std::string& prefix = {}, bool compress = true);
bool WritePackage(const std::string& path, const std::vector<FixtureEntry>& entries,
                  const std::string& prefix = {}, bool compress = true);

// Text that compresses well (JC entries) and bytes that do not (raw entries).
std::string CompressibleText(size_t size, int seed = 0);
std::string NoiseBytes(size_t size, uint32_t seed);
