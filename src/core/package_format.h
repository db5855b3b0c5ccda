#pragma once
// The package container: entries' stored data, then the directory (raw or one JC block), then a
// 16-byte trailer. Everything is found from the end of the file.
//
//   [ ...executable... ][ entry data ... ][ directory ][ dirSize | dirStored | dataStart | "Pack" ]
//                       ^ dataStart                                                    file end ^
//
// Directory: int32 count, then per entry: name (NUL-terminated, ANSI, backslashes), then eight
// uint32: kind, size, storedSize, offset, creation low/high, last-write low/high.
#include <cstdint>
#include <string>

struct PackageEntry {
  std::string name;
  uint32_t kind = 0;  // 0 folder, 1 file
  uint32_t size = 0;
  uint32_t storedSize = 0;
  uint32_t offset = 0;
  uint64_t creationTime = 0;   // FILETIME
  uint64_t lastWriteTime = 0;  // FILETIME
};

constexpr uint32_t kPackageTrailerSize = 16;
constexpr uint32_t kPackageEntryFixedSize = 32;
