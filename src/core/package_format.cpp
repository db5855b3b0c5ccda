/*
 * Reads a package from the end of its file: the trailer gives the directory's place and sizes, the
 * directory (raw or one JC block) is unpacked and parsed into entries, and the entries' stored
 * sizes must exactly fill the space from the data start to the directory. ReadPackageDirectory
 * chains these steps over a file in memory after trimming it at PackageEnd, which drops a trailing
 * certificate table of a signed executable and its alignment zeros. Entry data is located by
 * summing stored sizes and unpacked entry by entry; names and extensions get their own checks.
 */
#include "core/package_format.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"

static_assert(sizeof(uint32_t) * 8 == kPackageEntryFixedSize, "eight 32-bit fields per record");
static_assert(sizeof(uint32_t) * 4 == kPackageTrailerSize, "four 32-bit fields in the trailer");

namespace {
// Every rejection of untrusted package bytes goes through here, so the checks stand out.
inline bool Bad() { return false; }
}  // namespace

bool ParsePackageTrailer(std::span<const uint8_t> last16, uint64_t fileSize, PackageTrailer& out,
                         uint32_t* directoryStart) {
  out = PackageTrailer{};
  if (last16.size() != kPackageTrailerSize) return Bad();
  // Below kPackageSizeLimit every position fits 32 bits, so the cast of `start` below loses
  // nothing.
  if (fileSize < kPackageTrailerSize || fileSize >= kPackageSizeLimit) return Bad();
  if (LoadLe32(last16.data() + 12) != kPackageSignature) return Bad();
  PackageTrailer t;
  t.directorySize = LoadLe32(last16.data());
  t.directoryStoredSize = LoadLe32(last16.data() + 4);
  t.dataStart = LoadLe32(last16.data() + 8);
  // For example, a 1000-byte file with 200 stored directory bytes puts the directory at 784, and
  // the data start may be at most 784.
  const uint64_t beforeTrailer = fileSize - kPackageTrailerSize;
  if (t.directoryStoredSize > beforeTrailer) return Bad();
  const uint64_t start = beforeTrailer - t.directoryStoredSize;
  if (t.dataStart > start) return Bad();
  // The count alone takes 4 bytes; a JC directory is at least its header.
  if (t.directorySize < 4 || t.directorySize > kDirectorySizeLimit) return Bad();
  if (t.directoryStoredSize > kDirectorySizeLimit) return Bad();
  // Differing sizes mean a JC block, which must at least hold its header.
  if (t.directoryStoredSize != t.directorySize && t.directoryStoredSize < kJcHeaderSize)
    return Bad();
  out = t;
  if (directoryStart) *directoryStart = static_cast<uint32_t>(start);
  return true;
}

bool DecodePackageDirectory(std::span<const uint8_t> stored, uint32_t directorySize,
                            std::vector<uint8_t>& directory) {
  directory.clear();
  if (directorySize > kDirectorySizeLimit) return Bad();
  if (stored.size() == directorySize) {
    directory.assign(stored.begin(), stored.end());
    return true;
  }
  // The block's declared size must equal the trailer's before the buffer is sized, and the
  // unpacker must fill it exactly.
  if (BlockUnpackedSize(stored) != directorySize) return Bad();
  directory.resize(directorySize);
  UnpackResult result = UnpackResult::Ok;
  const uint32_t written = UnpackBlock(stored, directory, &result);
  if (result != UnpackResult::Ok || written != directorySize) {
    directory.clear();
    return Bad();
  }
  return true;
}

bool ParsePackageEntries(std::span<const uint8_t> directory, std::vector<PackageEntry>& entries,
                         uint32_t* totalSize) {
  entries.clear();
  if (totalSize) *totalSize = 0;
  const uint8_t* p = directory.data();
  const uint8_t* const end = p + directory.size();
  if (end - p < 4) return Bad();
  // Read as signed: zero or a negative count gives an empty list, and that is accepted.
  const int32_t count = static_cast<int32_t>(LoadLe32(p));
  p += 4;
  if (count <= 0) return true;
  // Each record takes at least a NUL and the fixed fields.
  if (static_cast<uint64_t>(count) > static_cast<uint64_t>(end - p) / (kPackageEntryFixedSize + 1))
    return Bad();
  entries.reserve(static_cast<size_t>(count));
  uint32_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const void* nul = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (!nul) {
      entries.clear();
      return Bad();
    }
    const uint8_t* nameEnd = static_cast<const uint8_t*>(nul);
    PackageEntry e;
    e.name.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(nameEnd - p));
    p = nameEnd + 1;
    if (end - p < static_cast<ptrdiff_t>(kPackageEntryFixedSize)) {
      entries.clear();
      return Bad();
    }
    e.kind = LoadLe32(p);
    e.size = LoadLe32(p + 4);
    e.storedSize = LoadLe32(p + 8);
    e.offset = LoadLe32(p + 12);
    // Each FILETIME is stored low half first.
    e.creationTime = static_cast<uint64_t>(LoadLe32(p + 20)) << 32 | LoadLe32(p + 16);
    e.lastWriteTime = static_cast<uint64_t>(LoadLe32(p + 28)) << 32 | LoadLe32(p + 24);
    p += kPackageEntryFixedSize;
    total += e.size;
    entries.push_back(std::move(e));
  }
  if (totalSize) *totalSize = total;
  return true;
}

bool CheckEntriesFit(const std::vector<PackageEntry>& entries, uint32_t dataStart,
                     uint32_t directoryStart) {
  if (dataStart > directoryStart) return Bad();
  uint64_t sum = 0;
  for (const PackageEntry& e : entries) sum += e.storedSize;
  // The sum is 64-bit, so it cannot wrap; any gap or overlap fails the exact equality.
  return sum == directoryStart - dataStart ? true : Bad();
}


CertificateTable FindCertificateTable(std::span<const uint8_t> head) {
  // DOS header ("MZ", the PE header's position at 0x3C), "PE\0\0", the 20-byte file header
  // (optional header size at 16), then the optional header: its magic tells PE32 from PE32+,
  // which moves the data directories; the security directory is the fifth.
  constexpr size_t kPeOffsetField = 0x3C, kFileHeaderSize = 20, kSecurityDirectory = 4;
  // Each read below is bounded by head's size, so a short or non-PE head gives an empty table.
  if (head.size() < kPeOffsetField + 4 || head[0] != 'M' || head[1] != 'Z') return {};
  const uint64_t pe = LoadLe32(head.data() + kPeOffsetField);
  const uint64_t optional = pe + 4 + kFileHeaderSize;
  if (optional + 2 > head.size() || std::memcmp(head.data() + pe, "PE\0\0", 4) != 0) return {};
  const uint32_t optionalSize = LoadLe16(head.data() + pe + 4 + 16);
  uint64_t countField, directories;
  // PE32 (0x10B) and PE32+ (0x20B) place the directory count and the directories 16 bytes apart.
  switch (LoadLe16(head.data() + optional)) {
    case 0x10B: countField = optional + 92, directories = optional + 96; break;
    case 0x20B: countField = optional + 108, directories = optional + 112; break;
    default: return {};
  }
  const uint64_t entry = directories + kSecurityDirectory * 8;
  // The fifth entry must lie inside both the declared optional header and the bytes at hand.
  if (entry + 8 > optional + optionalSize || entry + 8 > head.size()) return {};
  // Fewer than five declared directories means no security entry.
  if (LoadLe32(head.data() + countField) <= kSecurityDirectory) return {};
  // The security directory is the one entry that holds a file position, not a memory address.
  return {LoadLe32(head.data() + entry), LoadLe32(head.data() + entry + 4)};
}

uint64_t PackageLimit(std::span<const uint8_t> head, uint64_t fileSize) {
  const CertificateTable table = FindCertificateTable(head);
  // Only a table that ends the file counts: a standalone package may begin with a signed program
  // stored raw, whose own headers name a table inside that program.
  if (table.size == 0 || uint64_t{table.start} + table.size != fileSize) return fileSize;
  return table.start;
}

uint64_t PackageEndBeforeTable(std::span<const uint8_t> beforeTable, uint64_t tableStart) {
  uint64_t end = tableStart;
  size_t examined = 0;
  // For example, a table at 1000 preceded by "Pack" and three zeros gives 997.
  for (size_t i = beforeTable.size(); i-- > 0 && examined < kCertificateAlignment - 1; ++examined) {
    if (beforeTable[i] != 0) break;
    --end;
  }
  return end;
}

uint64_t PackageEnd(std::span<const uint8_t> file) {
  const uint64_t limit =
      PackageLimit(file.first(std::min<size_t>(file.size(), kExecutableHeadSize)), file.size());
  if (limit == file.size()) return limit;
  // Fewer than seven bytes when the table starts near the beginning of the file.
  const size_t before = static_cast<size_t>(std::min<uint64_t>(limit, kCertificateAlignment - 1));
  return PackageEndBeforeTable(file.subspan(static_cast<size_t>(limit) - before, before), limit);
}

bool ReadPackageDirectory(std::span<const uint8_t> whole, PackageDirectory& out) {
  out = PackageDirectory{};
  // Trimming first makes the trailer the last 16 bytes of the package, not of the signed file.
  const std::span<const uint8_t> file = whole.first(static_cast<size_t>(PackageEnd(whole)));
  if (file.size() < kPackageTrailerSize) return Bad();
  uint32_t start = 0;
  if (!ParsePackageTrailer(file.last(kPackageTrailerSize), file.size(), out.trailer, &start))
    return Bad();
  std::vector<uint8_t> directory;
  if (!DecodePackageDirectory(file.subspan(start, out.trailer.directoryStoredSize),
                              out.trailer.directorySize, directory) ||
      !ParsePackageEntries(directory, out.entries, &out.totalSize) ||
      !CheckEntriesFit(out.entries, out.trailer.dataStart, start)) {
    out = PackageDirectory{};
    return Bad();
  }
  out.directoryStart = start;
  return true;
}

std::vector<uint32_t> EntryDataPositions(const std::vector<PackageEntry>& entries,
                                         uint32_t dataStart) {
  std::vector<uint32_t> positions;
  positions.reserve(entries.size());
  uint32_t position = dataStart;
  for (const PackageEntry& e : entries) {
    positions.push_back(position);
    position += e.storedSize;
  }
  return positions;
}

bool DecodeEntryData(const PackageEntry& entry, std::span<const uint8_t> stored,
                     std::span<uint8_t> out) {
  if (stored.size() != entry.storedSize || out.size() < entry.size) return Bad();
  // Equal sizes mean raw data, copied as is; an empty entry copies nothing.
  if (entry.storedSize == entry.size) {
    if (entry.size) std::memcpy(out.data(), stored.data(), entry.size);
    return true;
  }
  if (entry.storedSize < kJcHeaderSize || BlockUnpackedSize(stored) != entry.size) return Bad();
  UnpackResult result = UnpackResult::Ok;
  const uint32_t written = UnpackBlock(stored, out, &result);
  return result == UnpackResult::Ok && written == entry.size ? true : Bad();
}

std::string SplitPackagePath(std::string_view installerPath) {
  // With no separator, npos + 1 wraps to 0 and the whole path is the name; "C:\dist\Setup.EXE"
  // gives "C:\dist\Setup.pkj", "C:\a.exe.files\run" gives "C:\a.exe.files\run.pkj".
  const std::string_view name = installerPath.substr(installerPath.find_last_of("\\/") + 1);
  // A name of only ".exe" is not longer than 4, so it keeps it and gets ".pkj" appended.
  if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".exe"))
    installerPath.remove_suffix(4);
  return std::string(installerPath) + ".pkj";
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  size_t componentStart = 0;
  // i == size closes the last component, which has no separator after it.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size()) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c < 0x20 || c == ':') return false;
      if (c != '\\' && c != '/') continue;
    }
    const std::string_view component = name.substr(componentStart, i - componentStart);
    // Empty components from doubled separators and "." pass; "..", "..." and ". " fail.
    if (!component.empty() && component != "." &&
        component.find_first_not_of(". ") == std::string_view::npos)
      return false;
    componentStart = i + 1;
  }
  return true;
}

std::string_view EntryExtension(std::string_view name) {
  // A separator met before any dot means the last component has no extension.
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name.substr(i + 1);
    if (name[i] == '/' || name[i] == '\\') break;
  }
  return {};
}

bool NoCopyListKeeps(std::string_view noCopyList, std::string_view name) {
  if (noCopyList.empty()) return false;
  size_t fields = 0;
  for (char c : noCopyList) fields += c == '|';
  // For example, "txt|ini" has one "|", so only "txt" is compared; "txt|ini|" compares both.
  if (fields == 0) fields = 1;
  const std::string_view extension = EntryExtension(name);
  size_t start = 0;
  for (size_t field = 0; field < fields; ++field) {
    size_t bar = noCopyList.find('|', start);
    if (bar == std::string_view::npos) bar = noCopyList.size();
    // A name without an extension matches an empty field, as in "|txt|".
    if (noCopyList.substr(start, bar - start) == extension) return true;
    if (bar == noCopyList.size()) break;
    start = bar + 1;
  }
  return false;
}
