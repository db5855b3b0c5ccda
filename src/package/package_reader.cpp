// Reading a package's directory from the end of its file into the process's package state.
#include <windows.h>

#include <algorithm>

#include "core/text.h"
#include "package/package.h"
#include "platform/files.h"
#include "platform/handles.h"

PackageState g_package;

namespace {
// Reads the directory of the package in `range` of `file` (`fileSize` long) into g_package.
bool ReadDirectory(HANDLE file, PackageRange range, uint64_t fileSize) {
  if (range.size < kPackageTrailerSize || uint64_t{range.offset} + range.size > fileSize)
    return false;
  uint8_t last16[kPackageTrailerSize];
  if (!ReadExactAt(file, range.offset + range.size - kPackageTrailerSize, last16,
                   kPackageTrailerSize))
    return false;
  PackageTrailer trailer;
  uint32_t directoryStart = 0;
  if (!ParsePackageTrailer(last16, range.size, trailer, &directoryStart)) return false;

  std::vector<uint8_t> stored(trailer.directoryStoredSize);
  if (!ReadExactAt(file, range.offset + directoryStart, stored.data(),
                   trailer.directoryStoredSize))
    return false;
  std::vector<uint8_t> directory;
  if (!DecodePackageDirectory(stored, trailer.directorySize, directory)) return false;
  std::vector<uint8_t>().swap(stored);

  uint32_t total = 0;
  std::vector<PackageEntry> entries;
  if (!ParsePackageEntries(directory, entries, &total)) return false;
  if (!CheckEntriesFit(entries, trailer.dataStart, directoryStart)) return false;

  g_package.base = range.offset;
  g_package.dataStart = trailer.dataStart;
  g_package.directorySize = trailer.directorySize;
  g_package.totalSize = total;
  g_package.entries = std::move(entries);
  return true;
}
}  // namespace

bool OpenPackage(const std::string& path, ProgressCallback progress, PackageRange range) {
  g_package = PackageState{};
  g_package.path = path;
  g_package.progress = progress;

  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;

  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  // The size of the file as opened, so that a file changed meanwhile is measured as it is read.
  DWORD sizeHigh = 0;
  const DWORD sizeLow = GetFileSize(file.Get(), &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  const uint64_t wholeSize = static_cast<uint64_t>(sizeHigh) << 32 | sizeLow;
  if (wholeSize >= kPackageSizeLimit) return false;
  if (range.size != 0) return ReadDirectory(file.Get(), range, wholeSize);
  if (wholeSize < kPackageTrailerSize) return false;

  // A signed installer carries a certificate table after its package.
  uint8_t head[kExecutableHeadSize];
  const uint32_t headSize = static_cast<uint32_t>(std::min<uint64_t>(wholeSize, sizeof head));
  if (!ReadExactAt(file.Get(), 0, head, headSize)) return false;
  uint64_t fileSize = PackageLimit({head, headSize}, wholeSize);
  if (fileSize < wholeSize) {
    uint8_t before[kCertificateAlignment - 1];
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(fileSize, sizeof before));
    if (!ReadExactAt(file.Get(), static_cast<uint32_t>(fileSize - count), before, count))
      return false;
    fileSize = PackageEndBeforeTable({before, count}, fileSize);
  }
  return ReadDirectory(file.Get(), {0, static_cast<uint32_t>(fileSize)}, wholeSize);
}

PackageRange LeaveEntryInPlace(std::string_view name) {
  const std::vector<uint32_t> positions = EntryDataPositions(g_package.entries, g_package.dataStart);
  for (size_t i = 0; i < g_package.entries.size(); ++i) {
    const PackageEntry& entry = g_package.entries[i];
    if (entry.kind != kEntryFile || !EqualsNoCase(entry.name, name)) continue;
    if (entry.size == 0 || entry.storedSize != entry.size) return {};
    g_package.leftInPlace = i;
    return {g_package.base + positions[i], entry.size};
  }
  return {};
}

void ClosePackage() {
  // The package file is open only inside OpenPackage and ExtractPackage; the entry list stays
  // for the caller until the next OpenPackage. Nothing is left to release here.
}
