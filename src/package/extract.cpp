// Extraction of the open package into a folder. Each file's data is read and decoded in full
// before its target is created, so a damaged entry never replaces a good file, and a write that
// fails part-way leaves no truncated file behind.
#include <windows.h>

#include <memory>
#include <new>

#include "core/text.h"
#include "package/package.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "ui/events.h"
#include "ui/login_window.h"

namespace {
// One buffer for every entry of an extraction, grown to the largest need so far: an entry's
// unpacked bytes, then its stored bytes. Fresh memory for each file costs more than the copying.
class EntryBuffer {
 public:
  uint8_t* Reserve(size_t size) {
    if (size > capacity_) {
      bytes_.reset();  // released first: the old and the new never add up
      bytes_.reset(new (std::nothrow) uint8_t[size]);
      capacity_ = bytes_ ? size : 0;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t capacity_ = 0;
};

// Where the current entry's stored data is: the open package file and the position of the data;
// and the buffer to read and unpack it in.
struct EntrySource {
  HANDLE package;
  uint32_t position;
  EntryBuffer* buffer;
};

// Replaces an existing file: a plain create fails on a hidden or system file, which can still be
// opened and truncated.
HANDLE CreateTarget(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  return h;
}

void SetEntryTimes(HANDLE file, const PackageEntry& entry) {
  FILETIME creation{static_cast<DWORD>(entry.creationTime),
                    static_cast<DWORD>(entry.creationTime >> 32)};
  FILETIME lastWrite{static_cast<DWORD>(entry.lastWriteTime),
                     static_cast<DWORD>(entry.lastWriteTime >> 32)};
  SetFileTime(file, &creation, nullptr, &lastWrite);
}

// The two kinds of failure, counted apart: the package's fault, or the target's.
bool Damaged() {
  ++g_package.damagedEntries;
  return false;
}
bool Unwritten() {
  ++g_package.unwrittenFiles;
  return false;
}

// With a progress hook the extraction runs under a window: pending events are dropped, so the
// wizard repaints while clicks made during extraction have no effect.
void ReportProgress() {
  if (!g_package.progress) return;
  g_package.progress();
  FlushEvents();
}

bool WriteTarget(const std::string& path, const PackageEntry& entry, const uint8_t* data) {
  FileHandle target;
  WithAdministratorRetry([&] {
    target = FileHandle(CreateTarget(path));
    return target.Valid();
  });
  if (!target.Valid()) return false;
  if (!WriteAll(target.Get(), {reinterpret_cast<const char*>(data), entry.size})) {
    // A disk that filled up part-way: no truncated file stays in the entry's place.
    target.Close();
    DeleteFileA(path.c_str());
    return false;
  }
  SetEntryTimes(target.Get(), entry);
  return true;
}
// Handles the current file entry: reads its stored data and, when `write` is true, writes the
// file below `targetFolder` (which ends in a backslash). The data is decoded before the target is
// touched, so a damaged entry never replaces an existing file.
bool ExtractEntry(const EntrySource& source, const std::string& targetFolder, bool write) {
  if (g_package.current >= g_package.entries.size()) return false;
  const PackageEntry& entry = g_package.entries[g_package.current];
  const std::string path = targetFolder + entry.name;

  // A file of 2 GiB or more cannot be held by the reader's 32-bit signed sizes.
  if (static_cast<int32_t>(entry.size) < 0) return Damaged();
  if (entry.size == 0) {
    if (!write) return false;
    if (!IsSafeEntryName(entry.name)) return Damaged();
    FileHandle target(CreateTarget(path));
    if (!target.Valid()) return Unwritten();
    SetEntryTimes(target.Get(), entry);
    return true;
  }
  if (!write) return false;

  bool result = false;
  if (!IsSafeEntryName(entry.name)) {
    Damaged();
  } else {
    // At most one entry's stored bytes and its unpacked bytes are held at a time; a raw entry
    // needs its bytes once.
    const bool raw = entry.storedSize == entry.size;
    uint8_t* const unpacked =
        source.buffer->Reserve(size_t{entry.size} + (raw ? 0 : entry.storedSize));
    uint8_t* const stored = raw ? unpacked : unpacked + entry.size;
    if (!unpacked) {
      Unwritten();
    } else if (!ReadExactAt(source.package, source.position, stored, entry.storedSize)) {
      Damaged();
    } else if (!raw && !DecodeEntryData(entry, {stored, entry.storedSize}, {unpacked, entry.size})) {
      Damaged();
    } else {
      result = WriteTarget(path, entry, unpacked) || Unwritten();
    }
  }
  ReportProgress();
  return result;
}
}  // namespace

bool ExtractPackage(const std::string& targetFolder, const std::string& noCopyList) {
  std::string target = targetFolder;
  if (!target.empty() && target.back() != '\\' && target.back() != '/') target += '\\';

  g_package.damagedEntries = g_package.unwrittenFiles = 0;
  FileHandle source(CreateFileA(g_package.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Nothing to extract is not a failure; entries that cannot be read are.
  if (!source.Valid()) {
    g_package.damagedEntries = static_cast<uint32_t>(g_package.entries.size());
    return g_package.entries.empty();
  }

  bool result = true;
  EntryBuffer buffer;
  std::string folderMade;  // entries come sorted: most files lie in the folder of the one before
  const std::vector<uint32_t> positions = EntryDataPositions(g_package.entries, g_package.dataStart);
  for (size_t i = 0; i < g_package.entries.size(); ++i) {
    if (i == g_package.leftInPlace) continue;
    g_package.current = i;
    const EntrySource from{source.Get(), g_package.base + positions[i], &buffer};
    const PackageEntry& entry = g_package.entries[i];
    if (entry.kind == kEntryFolder) {
      if (IsSafeEntryName(entry.name))
        CreateFolderPath(target + entry.name);
      else
        result = Damaged();
    } else if (entry.kind == kEntryFile) {
      const bool keep = NoCopyListKeeps(noCopyList, entry.name) && FileExists(target + entry.name);
      if (!keep && IsSafeEntryName(entry.name)) {
        const std::string folder = target + FolderPart(entry.name);
        if (folder != folderMade) CreateFolderPath(folder);
        folderMade = folder;
      }
      if (!ExtractEntry(from, target, !keep)) result = false;
    }
  }
  return result;
}

void CreateFolderPath(const std::string& path) {
  if (path.empty() || FolderExists(path)) return;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '\\' && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    // A drive root or the leading separators of a network path count as existing.
    if (prefix.empty() || prefix.back() == ':' || prefix.back() == '\\' || prefix.back() == '/')
      continue;
    if (!FolderExists(prefix)) CreateDirectoryA(prefix.c_str(), nullptr);
  }
}
