#pragma once
// kvpack, the vendor's tool: packs a product folder, builds a setup executable from the stub and a
// setup folder, and lists, verifies and extracts packages. Kept as a library so that the tests
// drive the same code as the command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/jc.h"

namespace kvpack {

// One file or folder found below an input folder, in the form it takes in a package.
struct SourceItem {
  std::string name;  // Windows-1252, backslashes; folders end in a backslash
  std::filesystem::path path;     // empty for a file made by kvpack: its content is `data`
  std::vector<uint8_t> data;
  bool folder = false;
  bool preferRaw = false;  // stored raw unless packing saves a sixteenth: read in place then
  uint64_t size = 0;
  uint64_t creationTime = 0;  // FILETIME
  uint64_t lastWriteTime = 0;
};

// Creation and last-write time of a file as FILETIMEs. On Linux the creation time is the birth
// time when the file system records one, else the last-write time.
bool ReadFileTimes(const std::filesystem::path& path, uint64_t& creation, uint64_t& lastWrite);
// Sets the times on an extracted file (Linux can set only the last-write time).
bool WriteFileTimes(const std::filesystem::path& path, uint64_t creation, uint64_t lastWrite);

// How the times that the host reports become the times stored in a package.
struct TimeRule {
  // Store the last-write time as the creation time too. The creation time is the host's own
  // (Linux reports the birth time where the file system keeps one, Windows another), so the same
  // folder packed on two hosts differs by it; the last-write time travels with the files.
  bool creationFromLastWrite = true;
  // Times later than this FILETIME are stored as it (SOURCE_DATE_EPOCH).
  uint64_t latest = UINT64_MAX;
};

// The times of an item as the rule stores them.
void ApplyTimeRule(const TimeRule& times, SourceItem& item);

// SOURCE_DATE_EPOCH's value, decimal seconds since 1970-01-01 UTC, as a FILETIME. False when the
// text is not such a number or the time does not fit a FILETIME.
bool SourceDateEpochTime(const std::string& text, uint64_t& filetime);

// Every file and folder below `root`, sorted by package name, so that equal inputs give equal
// packages, with times as `times` says. False with a one-line reason naming the file when an item
// cannot be packed.
bool CollectTree(const std::filesystem::path& root, const TimeRule& times,
                 std::vector<SourceItem>& items, std::string& error);

// A package name as a path below `root` on this system; false for unsafe names.
bool OutputPath(const std::filesystem::path& root, const std::string& name,
                std::filesystem::path& out);

// Runs one command line (the arguments after the program name). Normal output goes to `out`,
// warnings to `warnings`; on failure the result is non-zero and `error` holds one line.
int Run(const std::vector<std::string>& args, std::string& out, std::string& warnings,
        std::string& error);

}  // namespace kvpack
