#pragma once
// The headers of a Windows program (PE) as its file stores them, read with every offset checked
// against the file: used to rewrite programs that kvpack and the build hand on.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PeSection {
  std::string name;  // up to 8 characters
  uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawOffset = 0, characteristics = 0;
};

struct PeHeaders {
  uint64_t optional = 0;      // file position of the optional header
  uint32_t optionalSize = 0;
  bool pe32 = true;           // false: PE32+ (64-bit)
  uint64_t directories = 0;   // file position of the data directories
  uint32_t directoryCount = 0;
  uint64_t sectionTable = 0;  // file position of the first section header
  std::vector<PeSection> sections;

  // The data directory `index`: its address (a file position for the certificate table) and size;
  // both 0 when the program has none.
  uint32_t DirectoryAddress(std::span<const uint8_t> file, uint32_t index) const;
  uint32_t DirectorySize(std::span<const uint8_t> file, uint32_t index) const;
};

// Offsets in the optional header of a 32-bit program.
constexpr uint32_t kPeEntryPoint = 16, kPeSectionAlignment = 32, kPeFileAlignment = 36,
                   kPeSizeOfImage = 56, kPeSizeOfHeaders = 60, kPeCheckSum = 64;
constexpr uint32_t kPeSectionHeaderSize = 40;
constexpr uint32_t kPeDirectoryCertificates = 4, kPeDirectoryRelocations = 5, kPeDirectoryTls = 9;

// False with a reason when `file` is no Windows program or its headers do not fit in it.
bool ReadPeHeaders(std::span<const uint8_t> file, PeHeaders& headers, std::string& reason);

// The checksum of the optional header, over the whole file with that field taken as 0.
uint32_t PeCheckSum(std::span<const uint8_t> file, uint64_t checkSumPosition);
