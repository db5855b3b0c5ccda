#include "core/package_writer.h"

#include "core/bytes.h"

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
                            std::vector<uint8_t>& out, bool preferRaw) {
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
  const size_t worthwhile = preferRaw ? data.size() - data.size() / 16 : data.size();
  const bool packed = compress_ && !data.empty() && PackBlock(data, level_, block) &&
                      block.size() < worthwhile;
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
