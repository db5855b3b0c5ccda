#pragma once
// Minimal PE images for the tests of signed executables: the headers that locate the security
// directory, and a certificate table appended the way signing tools append one.
#include <cstdint>
#include <vector>

namespace pe_image {

constexpr uint32_t kPeOffset = 0x80;

inline void PutLe16(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  image[at] = static_cast<uint8_t>(value);
  image[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void PutLe32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the security directory entry of the image's optional header lies.
inline size_t SecurityEntry(bool pe32Plus) {
  return kPeOffset + 4 + 20 + (pe32Plus ? 112 : 96) + 4 * 8;
}

// An image of `size` bytes (at least 512) with DOS, file and optional headers and 16 data
// directories, all empty: an unsigned program.
inline std::vector<uint8_t> Unsigned(size_t size, bool pe32Plus = false) {
  std::vector<uint8_t> image(size < 512 ? 512 : size, 0xCC);
  for (size_t i = 0; i < 512; ++i) image[i] = 0;
  image[0] = 'M', image[1] = 'Z';
  PutLe32(image, 0x3C, kPeOffset);
  image[kPeOffset] = 'P', image[kPeOffset + 1] = 'E';
  const size_t fileHeader = kPeOffset + 4, optional = fileHeader + 20;
  PutLe16(image, fileHeader, pe32Plus ? 0x8664 : 0x14C);
  PutLe16(image, fileHeader + 16, pe32Plus ? 240 : 224);  // optional header size
  PutLe16(image, optional, pe32Plus ? 0x20B : 0x10B);
  PutLe32(image, optional + (pe32Plus ? 108 : 92), 16);  // number of data directories
  return image;
}

inline void SetSecurityDirectory(std::vector<uint8_t>& image, uint32_t start, uint32_t size,
                                 bool pe32Plus = false) {
  PutLe32(image, SecurityEntry(pe32Plus), start);
  PutLe32(image, SecurityEntry(pe32Plus) + 4, size);
}

// Signs `file` as a signing tool does: zeros up to a multiple of 8, then a certificate table of
// `tableSize` bytes (a multiple of 8), named in the security directory.
inline void AppendCertificateTable(std::vector<uint8_t>& file, uint32_t tableSize,
                                   bool pe32Plus = false) {
  while (file.size() % 8) file.push_back(0);
  const uint32_t start = static_cast<uint32_t>(file.size());
  for (uint32_t i = 0; i < tableSize; ++i) file.push_back(static_cast<uint8_t>(0x30 + i % 61));
  SetSecurityDirectory(file, start, tableSize, pe32Plus);
}

}  // namespace pe_image
