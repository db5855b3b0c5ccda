// The execution level that an installer asks Windows for, in the manifest resource of the stub's
// copy at the start of a built installer. The stub's manifest keeps blanks after the level's
// value, so a longer level is written in place and no offset or size in the file changes: the
// copy stays a valid program that signs as the stub does.
#include "manifest_level.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/pe_image.h"

namespace kvpack {
namespace {

constexpr uint32_t kManifestType = 24;  // RT_MANIFEST
constexpr uint32_t kManifestId = 1;     // the program's own manifest
constexpr uint32_t kSubdirectory = 0x80000000u;

// A PE image's sections and resource directory, read with every offset checked against the file.
class PeImage {
 public:
  explicit PeImage(std::span<const uint8_t> file) : file_(file) {}

  bool Open(std::string& reason) {
    constexpr uint32_t kResourceDirectory = 2;
    if (!ReadPeHeaders(file_, headers_, reason)) return false;
    resourceRva_ = headers_.DirectoryAddress(file_, kResourceDirectory);
    resourceSize_ = headers_.DirectorySize(file_, kResourceDirectory);
    if (resourceRva_ == 0 || resourceSize_ == 0) return Why(reason, "the program has no resources");
    return true;
  }

  // The file position of `size` bytes at a memory address, when they lie in one section's data.
  bool FileOffset(uint64_t rva, uint64_t size, uint64_t& offset) const {
    for (const PeSection& s : headers_.sections) {
      if (rva < s.virtualAddress) continue;
      const uint64_t within = rva - s.virtualAddress;
      if (within >= s.rawSize || size > s.rawSize - within) continue;
      offset = uint64_t{s.rawOffset} + within;
      return Fits(offset, size);
    }
    return false;
  }

  // The data of resource type/id (first language): its file position and size.
  bool FindResource(uint32_t type, uint32_t id, uint64_t& offset, uint32_t& size, std::string& reason) const {
    uint64_t directory;
    if (!FileOffset(resourceRva_, 16, directory)) return Why(reason, "damaged resource directory");
    uint32_t entry = 0;
    // Three levels: type, name, language. Each step goes to a subdirectory but the last.
    if (!Entry(directory, type, true, entry, reason) || !Entry(Subdirectory(directory, entry), id, true, entry, reason))
      return false;
    const uint64_t languages = Subdirectory(directory, entry);
    if (!Entry(languages, 0, false, entry, reason)) return false;
    if (entry & kSubdirectory) return Why(reason, "damaged resource directory");
    uint64_t data;
    if (!FileOffset(uint64_t{resourceRva_} + entry, 16, data) || entry + 16u > resourceSize_)
      return Why(reason, "damaged resource directory");
    size = LoadLe32(file_.data() + data + 4);
    if (!FileOffset(LoadLe32(file_.data() + data), size, offset)) return Why(reason, "damaged resource data");
    return true;
  }

 private:
  static bool Why(std::string& reason, const char* text) {
    reason = text;
    return false;
  }
  bool Fits(uint64_t at, uint64_t size) const { return at <= file_.size() && size <= file_.size() - at; }

  uint64_t Subdirectory(uint64_t directory, uint32_t entry) const {
    // Offsets inside the resource section are relative to its directory's start.
    return directory + (entry & ~kSubdirectory);
  }

  // The entry of `directory` whose id is `id` (or its first entry when `byId` is false): its
  // offset field. A subdirectory must lie inside the resource section.
  bool Entry(uint64_t directory, uint32_t id, bool byId, uint32_t& entry, std::string& reason) const {
    uint64_t start;
    if (!FileOffset(resourceRva_, resourceSize_, start) || directory < start ||
        directory + 16 > start + resourceSize_)
      return Why(reason, "damaged resource directory");
    const uint32_t named = LoadLe16(file_.data() + directory + 12);
    const uint32_t ids = LoadLe16(file_.data() + directory + 14);
    const uint64_t entries = directory + 16;
    if (entries + (uint64_t{named} + ids) * 8 > start + resourceSize_) return Why(reason, "damaged resource directory");
    for (uint32_t i = 0; i < named + ids; ++i) {
      const uint8_t* e = file_.data() + entries + i * 8;
      const bool isId = (LoadLe32(e) & kSubdirectory) == 0;
      if (byId && !(isId && LoadLe32(e) == id)) continue;
      entry = LoadLe32(e + 4);
      const bool sub = (entry & kSubdirectory) != 0;
      if (sub && (entry & ~kSubdirectory) + 16u > resourceSize_) return Why(reason, "damaged resource directory");
      if (byId && !sub) return Why(reason, "damaged resource directory");
      return true;
    }
    return Why(reason, byId && id == kManifestType ? "the program has no manifest"
                       : byId                     ? "the program has no manifest of its own (id 1)"
                                                  : "damaged resource directory");
  }

  std::span<const uint8_t> file_;
  PeHeaders headers_;
  uint32_t resourceRva_ = 0, resourceSize_ = 0;
};

constexpr char kLevelAttribute[] = "level=\"";

// Where the level's value lies in the manifest text: its start, and the room it may take (the
// value and the blanks after its closing quote, less the one blank that must still part it from a
// next attribute). Start 0: the manifest names no level.
struct LevelPlace {
  size_t value = 0;
  size_t length = 0;
  size_t room = 0;
};

LevelPlace FindLevel(std::string_view manifest) {
  LevelPlace place;
  const size_t element = manifest.find("requestedExecutionLevel");
  if (element == std::string_view::npos) return place;
  const size_t end = manifest.find('>', element);
  const size_t attribute = manifest.find(kLevelAttribute, element);
  if (attribute == std::string_view::npos || attribute > end) return place;
  const size_t value = attribute + sizeof kLevelAttribute - 1;
  const size_t quote = manifest.find('"', value);
  if (quote == std::string_view::npos || quote > end) return place;
  size_t next = quote + 1;
  while (next < manifest.size() && manifest[next] == ' ') ++next;
  const bool lastAttribute = next < manifest.size() && (manifest[next] == '/' || manifest[next] == '>');
  place.value = value;
  place.length = quote - value;
  place.room = next - 1 - value - (lastAttribute || next == quote + 1 ? 0 : 1);
  return place;
}

}  // namespace

bool IsElevationLevel(std::string_view level) {
  return level == "asInvoker" || level == "highestAvailable" || level == "requireAdministrator";
}

bool ReadManifest(std::span<const uint8_t> image, std::string& manifest, std::string& reason) {
  PeImage pe(image);
  uint64_t offset;
  uint32_t size;
  if (!pe.Open(reason) || !pe.FindResource(kManifestType, kManifestId, offset, size, reason)) return false;
  manifest.assign(reinterpret_cast<const char*>(image.data() + offset), size);
  return true;
}

std::string ManifestLevel(std::string_view manifest) {
  const LevelPlace place = FindLevel(manifest);
  return place.value == 0 ? std::string() : std::string(manifest.substr(place.value, place.length));
}

bool SetElevationLevel(std::vector<uint8_t>& image, std::string_view level, std::string& reason) {
  PeImage pe(image);
  uint64_t offset;
  uint32_t size;
  if (!pe.Open(reason) || !pe.FindResource(kManifestType, kManifestId, offset, size, reason)) return false;
  const std::string_view manifest(reinterpret_cast<const char*>(image.data() + offset), size);
  const LevelPlace place = FindLevel(manifest);
  if (place.value == 0) {
    reason = "the program's manifest names no requestedExecutionLevel";
    return false;
  }
  if (level.size() > std::max(place.room, place.length)) {
    reason = "the program's manifest has no room for the level " + std::string(level) + " (" +
             std::to_string(std::max(place.room, place.length)) +
             " characters between level=\" and the next attribute)";
    return false;
  }
  // The new value, its closing quote, and blanks up to where the old ones ended.
  const size_t after = manifest.find_first_not_of(' ', place.value + place.length + 1);
  const size_t span = (after == std::string_view::npos ? manifest.size() : after) - place.value;
  std::string text(level);
  text += '"';
  text.append(span - text.size(), ' ');
  std::memcpy(image.data() + offset + place.value, text.data(), text.size());
  return true;
}

}  // namespace kvpack
