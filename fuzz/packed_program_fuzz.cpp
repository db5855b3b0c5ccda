// The program header reader and the packed-section reader over arbitrary bytes (kvpack reads a
// vendor's stub with the first; a damaged packed program must be refused, never read past).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bytes.h"
#include "core/packed_image.h"
#include "core/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  PeHeaders headers;
  std::string reason;
  if (!ReadPeHeaders(file, headers, reason)) return 0;
  for (const PeSection& s : headers.sections)
    if (s.rawSize != 0 && uint64_t{s.rawOffset} + s.rawSize > size) __builtin_trap();
  // Sections are unpacked into memory up to the image's size: keep that small here.
  if (!headers.pe32 || LoadLe32(data + headers.optional + kPeSizeOfImage) > (1u << 16)) return 0;
  std::vector<UnpackedSection> sections;
  UnpackProgramSections(file, sections, reason);
  std::vector<uint8_t> packed;
  PackProgram(file, packed, reason);
  return 0;
}
