#include "core/package_format.h"

#include <cstring>

static_assert(sizeof(uint32_t) * 8 == kPackageEntryFixedSize, "eight 32-bit fields per record");
static_assert(sizeof(uint32_t) * 4 == kPackageTrailerSize, "four 32-bit fields in the trailer");

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

namespace {
// Every rejection of untrusted package bytes goes through here, so the checks stand out.
inline bool Bad() { return false; }
}  // namespace

bool ParsePackageTrailer(std::span<const uint8_t> last16, uint64_t fileSize, PackageTrailer& out,
                         uint32_t* directoryStart) {
  out = PackageTrailer{};
  if (last16.size() != kPackageTrailerSize) return Bad();
  if (fileSize < kPackageTrailerSize || fileSize >= kPackageSizeLimit) return Bad();
  if (ReadLe32(last16.data() + 12) != kPackageSignature) return Bad();
  PackageTrailer t;
  t.directorySize = ReadLe32(last16.data());
  t.directoryStoredSize = ReadLe32(last16.data() + 4);
  t.dataStart = ReadLe32(last16.data() + 8);
  const uint64_t beforeTrailer = fileSize - kPackageTrailerSize;
  if (t.directoryStoredSize > beforeTrailer) return Bad();
  const uint64_t start = beforeTrailer - t.directoryStoredSize;
  if (t.dataStart > start) return Bad();
  // The count alone takes 4 bytes; a JC directory is at least its header.
  if (t.directorySize < 4 || t.directorySize > kDirectorySizeLimit) return Bad();
  if (t.directoryStoredSize > kDirectorySizeLimit) return Bad();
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
  if (BlockUnpackedSize(stored) != directorySize) return Bad();
  directory.resize(static_cast<size_t>(directorySize) + 8);
  UnpackResult result = UnpackResult::Ok;
  const uint32_t written = UnpackBlock(stored, directory, &result);
  if (result != UnpackResult::Ok || written != directorySize) {
    directory.clear();
    return Bad();
  }
  directory.resize(directorySize);
  return true;
}

bool ParsePackageEntries(std::span<const uint8_t> directory, std::vector<PackageEntry>& entries,
                         uint32_t* totalSize) {
  entries.clear();
  if (totalSize) *totalSize = 0;
  const uint8_t* p = directory.data();
  const uint8_t* const end = p + directory.size();
  if (end - p < 4) return Bad();
  const int32_t count = static_cast<int32_t>(ReadLe32(p));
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
    e.kind = ReadLe32(p);
    e.size = ReadLe32(p + 4);
    e.storedSize = ReadLe32(p + 8);
    e.offset = ReadLe32(p + 12);
    e.creationTime = static_cast<uint64_t>(ReadLe32(p + 20)) << 32 | ReadLe32(p + 16);
    e.lastWriteTime = static_cast<uint64_t>(ReadLe32(p + 28)) << 32 | ReadLe32(p + 24);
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
  return sum <= directoryStart - dataStart ? true : Bad();
}

bool ReadPackageDirectory(std::span<const uint8_t> file, PackageDirectory& out) {
  out = PackageDirectory{};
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
  if (entry.storedSize == entry.size) {
    if (entry.size) std::memcpy(out.data(), stored.data(), entry.size);
    return true;
  }
  if (entry.storedSize < kJcHeaderSize || BlockUnpackedSize(stored) != entry.size) return Bad();
  UnpackResult result = UnpackResult::Ok;
  const uint32_t written = UnpackBlock(stored, out, &result);
  return result == UnpackResult::Ok && written == entry.size ? true : Bad();
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  size_t componentStart = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size()) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c < 0x20 || c == ':') return false;
      if (c != '\\' && c != '/') continue;
    }
    const std::string_view component = name.substr(componentStart, i - componentStart);
    if (!component.empty() && component != "." &&
        component.find_first_not_of(". ") == std::string_view::npos)
      return false;
    componentStart = i + 1;
  }
  return true;
}

std::string_view EntryExtension(std::string_view name) {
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
  if (fields == 0) fields = 1;
  const std::string_view extension = EntryExtension(name);
  size_t start = 0;
  for (size_t field = 0; field < fields; ++field) {
    size_t bar = noCopyList.find('|', start);
    if (bar == std::string_view::npos) bar = noCopyList.size();
    if (noCopyList.substr(start, bar - start) == extension) return true;
    if (bar == noCopyList.size()) break;
    start = bar + 1;
  }
  return false;
}

namespace {
// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 where the code page has none.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

bool Utf8ToWindows1252(std::string_view utf8, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t more;
    if (c < 0x80) {
      cp = c, more = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, more = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, more = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, more = 3;
    } else {
      return false;
    }
    if (utf8.size() - i - 1 < more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    // Overlong forms would let one byte pass for another.
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[more]) return false;
    i += more + 1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    bool found = false;
    for (uint32_t b = 0; b < 32; ++b) {
      if (kCp1252High[b] && kCp1252High[b] == cp) {
        out += static_cast<char>(0x80 + b);
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0)
      AppendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
    else
      AppendUtf8(out, c);
  }
  return out;
}

std::vector<uint8_t> SerializePackageDirectory(const std::vector<PackageEntry>& entries) {
  std::vector<uint8_t> out;
  AppendLe32(out, static_cast<uint32_t>(entries.size()));
  for (const PackageEntry& e : entries) {
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
    AppendLe32(out, e.kind);
    AppendLe32(out, e.size);
    AppendLe32(out, e.storedSize);
    AppendLe32(out, e.offset);
    AppendLe32(out, static_cast<uint32_t>(e.creationTime));
    AppendLe32(out, static_cast<uint32_t>(e.creationTime >> 32));
    AppendLe32(out, static_cast<uint32_t>(e.lastWriteTime));
    AppendLe32(out, static_cast<uint32_t>(e.lastWriteTime >> 32));
  }
  return out;
}

PackageWriter::PackageWriter(uint32_t dataStart, PackLevel level, bool compress)
    : dataStart_(dataStart), level_(level), compress_(compress), position_(dataStart) {}

bool PackageWriter::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool PackageWriter::AddFolder(std::string_view name, uint64_t creationTime,
                              uint64_t lastWriteTime) {
  if (!error_.empty()) return false;
  if (name.empty() || name.find('\0') != std::string_view::npos) return Fail("bad entry name");
  PackageEntry e;
  e.name.assign(name);
  // Extraction creates only folders whose path ends in a backslash.
  if (e.name.back() != '\\') e.name += '\\';
  e.kind = kEntryFolder;
  e.offset = static_cast<uint32_t>(position_);
  e.creationTime = creationTime;
  e.lastWriteTime = lastWriteTime;
  entries_.push_back(std::move(e));
  return true;
}

bool PackageWriter::AddFile(std::string_view name, std::span<const uint8_t> data,
                            uint64_t creationTime, uint64_t lastWriteTime,
                            std::vector<uint8_t>& out) {
  if (!error_.empty()) return false;
  if (name.empty() || name.find('\0') != std::string_view::npos) return Fail("bad entry name");
  if (data.size() >= kPackageSizeLimit) return Fail("file of 2 GiB or more");
  PackageEntry e;
  e.name.assign(name);
  e.kind = kEntryFile;
  e.size = static_cast<uint32_t>(data.size());
  e.offset = static_cast<uint32_t>(position_);
  e.creationTime = creationTime;
  e.lastWriteTime = lastWriteTime;
  std::vector<uint8_t> block;
  // A block is used only when strictly smaller: a stored size equal to the size means raw.
  const bool packed = compress_ && !data.empty() && PackBlock(data, level_, block) &&
                      block.size() < data.size();
  const uint64_t stored = packed ? block.size() : data.size();
  if (position_ + stored >= kPackageSizeLimit) return Fail("package would reach 2 GiB");
  e.storedSize = static_cast<uint32_t>(stored);
  if (packed)
    out.insert(out.end(), block.begin(), block.end());
  else
    out.insert(out.end(), data.begin(), data.end());
  position_ += stored;
  entries_.push_back(std::move(e));
  return true;
}

bool PackageWriter::Finish(std::vector<uint8_t>& out) {
  if (!error_.empty()) return false;
  const std::vector<uint8_t> directory = SerializePackageDirectory(entries_);
  if (directory.size() > kDirectorySizeLimit) return Fail("too many entries");
  std::vector<uint8_t> block;
  const bool packed = compress_ && PackBlock(directory, level_, block) &&
                      block.size() < directory.size();
  const std::vector<uint8_t>& stored = packed ? block : directory;
  if (position_ + stored.size() + kPackageTrailerSize >= kPackageSizeLimit)
    return Fail("package would reach 2 GiB");
  out.insert(out.end(), stored.begin(), stored.end());
  AppendLe32(out, static_cast<uint32_t>(directory.size()));
  AppendLe32(out, static_cast<uint32_t>(stored.size()));
  AppendLe32(out, dataStart_);
  AppendLe32(out, kPackageSignature);
  position_ += stored.size() + kPackageTrailerSize;
  return true;
}
