#pragma once
// Writing packages (kvpack and the tests); the format itself is in core/package_format.h.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/jc.h"
#include "core/package_format.h"

// Writes a package: entries' data as they are added, then the directory and trailer. The data
// area is appended to a caller's buffer so that a large package can be flushed to disk between
// entries.
class PackageWriter {
 public:
  // `dataStart` is the length of what precedes the package (0 for a standalone package).
  // `compress` false stores every file and the directory raw.
  PackageWriter(uint32_t dataStart, PackLevel level, bool compress = true);

  bool AddFolder(std::string_view name, uint64_t creationTime, uint64_t lastWriteTime);
  // Appends the file's stored bytes (a JC block when smaller, else the data) to `out`.
  // `preferRaw` keeps the data as it is unless the block saves at least a sixteenth: for an
  // entry that a reader uses in place when it is raw.
  bool AddFile(std::string_view name, std::span<const uint8_t> data, uint64_t creationTime,
               uint64_t lastWriteTime, std::vector<uint8_t>& out, bool preferRaw = false);
  // Appends the directory and the trailer.
  bool Finish(std::vector<uint8_t>& out);

  const std::vector<PackageEntry>& Entries() const { return entries_; }
  uint64_t Position() const { return position_; }  // absolute end of what was written
  const std::string& Error() const { return error_; }

 private:
  bool Fail(std::string message);
  uint32_t dataStart_;
  PackLevel level_;
  bool compress_;
  uint64_t position_;
  std::vector<PackageEntry> entries_;
  std::string error_;
};

// Serialises directory records exactly as the reader expects them (tests build damaged
// directories from this).
std::vector<uint8_t> SerializePackageDirectory(const std::vector<PackageEntry>& entries);
