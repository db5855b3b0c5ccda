// The package reader over arbitrary bytes: trailer, directory (raw or JC), records, and the
// entries' data wherever the directory says it lies.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/package_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  PackageDirectory dir;
  if (!ReadPackageDirectory(file, dir)) {
    if (!dir.entries.empty()) __builtin_trap();
    return 0;
  }
  const std::vector<uint32_t> positions = EntryDataPositions(dir.entries, dir.trailer.dataStart);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    const PackageEntry& e = dir.entries[i];
    IsSafeEntryName(e.name);
    NoCopyListKeeps("dat|ini|", e.name);
    // The reader promised that every entry's data lies between the data start and the directory.
    if (static_cast<uint64_t>(positions[i]) + e.storedSize > dir.directoryStart) __builtin_trap();
    if (e.kind != kEntryFile || e.size > (1u << 20)) continue;
    out.assign(e.size + 8u, 0);
    DecodeEntryData(e, file.subspan(positions[i], e.storedSize), out);
  }
  return 0;
}
