#include "core/pe_image.h"

#include <cstring>

#include "core/bytes.h"

namespace {

bool Fits(std::span<const uint8_t> file, uint64_t at, uint64_t size) {
  return at <= file.size() && size <= file.size() - at;
}

bool Why(std::string& reason, const char* text) {
  reason = text;
  return false;
}

}  // namespace

uint32_t PeHeaders::DirectoryAddress(std::span<const uint8_t> file, uint32_t index) const {
  return index < directoryCount ? LoadLe32(file.data() + directories + index * 8) : 0;
}

uint32_t PeHeaders::DirectorySize(std::span<const uint8_t> file, uint32_t index) const {
  return index < directoryCount ? LoadLe32(file.data() + directories + index * 8 + 4) : 0;
}

bool ReadPeHeaders(std::span<const uint8_t> file, PeHeaders& headers, std::string& reason) {
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return Why(reason, "not a Windows program");
  const uint64_t pe = LoadLe32(file.data() + 0x3C);
  if (!Fits(file, pe, 24) || std::memcmp(file.data() + pe, "PE\0\0", 4) != 0)
    return Why(reason, "not a Windows program (no PE header)");
  const uint32_t sectionCount = LoadLe16(file.data() + pe + 6);
  headers.optionalSize = LoadLe16(file.data() + pe + 20);
  headers.optional = pe + 24;
  if (!Fits(file, headers.optional, headers.optionalSize) || headers.optionalSize < 2)
    return Why(reason, "damaged PE header");
  uint32_t countAt;
  switch (LoadLe16(file.data() + headers.optional)) {
    case 0x10B: headers.pe32 = true, countAt = 92; break;
    case 0x20B: headers.pe32 = false, countAt = 108; break;
    default: return Why(reason, "damaged PE header (unknown optional header)");
  }
  if (headers.optionalSize < countAt + 4) return Why(reason, "damaged PE header");
  headers.directories = headers.optional + countAt + 4;
  const uint64_t room = (headers.optionalSize - countAt - 4) / 8;
  const uint64_t count = LoadLe32(file.data() + headers.optional + countAt);
  headers.directoryCount = static_cast<uint32_t>(count < room ? count : room);
  headers.sectionTable = headers.optional + headers.optionalSize;
  if (!Fits(file, headers.sectionTable, uint64_t{sectionCount} * kPeSectionHeaderSize))
    return Why(reason, "damaged section table");
  headers.sections.clear();
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint8_t* s = file.data() + headers.sectionTable + i * kPeSectionHeaderSize;
    PeSection section;
    section.name.assign(reinterpret_cast<const char*>(s), strnlen(reinterpret_cast<const char*>(s), 8));
    section.virtualSize = LoadLe32(s + 8);
    section.virtualAddress = LoadLe32(s + 12);
    section.rawSize = LoadLe32(s + 16);
    section.rawOffset = LoadLe32(s + 20);
    section.characteristics = LoadLe32(s + 36);
    if (section.rawSize != 0 && !Fits(file, section.rawOffset, section.rawSize))
      return Why(reason, "a section's data lies past the end of the file");
    headers.sections.push_back(section);
  }
  return true;
}

uint32_t PeCheckSum(std::span<const uint8_t> file, uint64_t checkSumPosition) {
  auto byte = [&](uint64_t i) -> uint32_t {
    const bool inField = i >= checkSumPosition && i - checkSumPosition < 4;
    return i < file.size() && !inField ? file[i] : 0;
  };
  uint64_t sum = 0;
  for (uint64_t i = 0; i < file.size(); i += 2) {
    sum += byte(i) | byte(i + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<uint32_t>(sum + file.size());
}
