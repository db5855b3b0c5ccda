#pragma once
// Minimal PE images for the tests of signed and packed executables: the headers that locate the
// data directories and sections, and a certificate table appended the way signing tools append one.
#include <algorithm>
#include <cstdint>
#include <string>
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

// A program whose one section holds a resource directory with the manifest (type 24, id 1,
// language 0x409), laid out as linkers lay it out: directories, the data entry, then the data.
inline std::vector<uint8_t> WithManifest(const std::string& manifest) {
  constexpr uint32_t kSectionRva = 0x1000, kSectionFile = 0x200, kData = 0x58;
  std::vector<uint8_t> image = Unsigned(kSectionFile);
  const size_t fileHeader = kPeOffset + 4, optional = fileHeader + 20;
  const uint32_t size = kData + static_cast<uint32_t>(manifest.size());
  const uint32_t raw = (size + 0x1FF) & ~0x1FFu;
  PutLe16(image, fileHeader + 2, 1);                   // one section
  PutLe32(image, optional + 96 + 2 * 8, kSectionRva);  // resource directory
  PutLe32(image, optional + 96 + 2 * 8 + 4, size);
  const size_t section = optional + 224;
  for (int i = 0; i < 5; ++i) image[section + i] = ".rsrc"[i];
  PutLe32(image, section + 8, size);
  PutLe32(image, section + 12, kSectionRva);
  PutLe32(image, section + 16, raw);
  PutLe32(image, section + 20, kSectionFile);
  image.resize(kSectionFile + raw, 0);
  const size_t r = kSectionFile;
  // Root: one id entry, type 24, to the type directory at 0x18.
  PutLe16(image, r + 14, 1);
  PutLe32(image, r + 16, 24);
  PutLe32(image, r + 20, 0x80000000u | 0x18);
  // Type directory: id 1, to the name directory at 0x30.
  PutLe16(image, r + 0x18 + 14, 1);
  PutLe32(image, r + 0x18 + 16, 1);
  PutLe32(image, r + 0x18 + 20, 0x80000000u | 0x30);
  // Name directory: language 0x409, to the data entry at 0x48.
  PutLe16(image, r + 0x30 + 14, 1);
  PutLe32(image, r + 0x30 + 16, 0x409);
  PutLe32(image, r + 0x30 + 20, 0x48);
  PutLe32(image, r + 0x48, kSectionRva + kData);
  PutLe32(image, r + 0x48 + 4, static_cast<uint32_t>(manifest.size()));
  for (size_t i = 0; i < manifest.size(); ++i) image[r + kData + i] = static_cast<uint8_t>(manifest[i]);
  return image;
}

struct Section {
  std::string name;
  uint32_t characteristics = 0;
  std::vector<uint8_t> data;
  uint32_t virtualSize = 0;  // 0: the data's size
};

constexpr uint32_t kHeadersSize = 0x400, kFileAlignment = 0x200, kSectionAlignment = 0x1000;

inline size_t DirectoryEntry(uint32_t index) { return kPeOffset + 24 + 96 + index * 8; }
inline size_t SectionHeader(size_t index) { return kPeOffset + 24 + 224 + index * 40; }

// A 32-bit program laid out as linkers lay it out: the sections one after the other from 0x1000
// in memory and from the end of the headers in the file, each padded to its alignment.
inline std::vector<uint8_t> WithSections(const std::vector<Section>& sections, uint32_t entryPoint) {
  std::vector<uint8_t> image = Unsigned(kHeadersSize);
  std::fill(image.begin() + 512, image.end(), 0);
  const size_t optional = kPeOffset + 24;
  PutLe16(image, kPeOffset + 6, static_cast<uint32_t>(sections.size()));
  PutLe32(image, optional + 16, entryPoint);
  PutLe32(image, optional + 28, 0x400000);
  PutLe32(image, optional + 32, kSectionAlignment);
  PutLe32(image, optional + 36, kFileAlignment);
  PutLe32(image, optional + 60, kHeadersSize);
  uint32_t address = kSectionAlignment;
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    const uint32_t size = static_cast<uint32_t>(s.data.size());
    const uint32_t raw = (size + kFileAlignment - 1) & ~(kFileAlignment - 1);
    const size_t header = SectionHeader(i);
    for (size_t c = 0; c < s.name.size() && c < 8; ++c) image[header + c] = static_cast<uint8_t>(s.name[c]);
    PutLe32(image, header + 8, s.virtualSize ? s.virtualSize : size);
    PutLe32(image, header + 12, address);
    PutLe32(image, header + 16, raw);
    PutLe32(image, header + 20, raw ? static_cast<uint32_t>(image.size()) : 0);
    PutLe32(image, header + 36, s.characteristics);
    image.insert(image.end(), s.data.begin(), s.data.end());
    image.resize(image.size() + (raw - size), 0);
    const uint32_t memory = s.virtualSize > size ? s.virtualSize : size;
    address += (memory + kSectionAlignment - 1) & ~(kSectionAlignment - 1);
  }
  PutLe32(image, optional + 56, address);
  return image;
}

}  // namespace pe_image
