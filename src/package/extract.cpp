// Extraction of the open package into a folder. Each file's data is read and decoded in full
// before its target is created, so a damaged entry never replaces a good file, and a write that
// fails part-way leaves no truncated file behind.
#include <windows.h>

#include <memory>
#include <new>

#include "core/text.h"
#include "package/package.h"
#include "package/package_file.h"
#include "setup/admin.h"
#include "setup/file_system.h"
#include "setup/win32_handles.h"

namespace {
// The package file and the position of the current entry's data while ExtractPackage runs.
HANDLE g_source = INVALID_HANDLE_VALUE;
uint32_t g_entryPosition = 0;

bool WriteAll(HANDLE file, const uint8_t* data, uint32_t length) {
  while (length > 0) {
    const DWORD chunk = length < (16u << 20) ? length : (16u << 20);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    length -= written;
  }
  return true;
}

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

// Pending window events are dropped, so the wizard repaints while clicks made during extraction
// have no effect. A quit request is put back, since it belongs to the event loop.
void DropPendingEvents() {
  MSG message;
  bool quit = false;
  WPARAM quitCode = 0;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      quitCode = message.wParam;
      continue;
    }
    if (message.message == WM_PAINT || message.message == WM_NCPAINT ||
        message.message == WM_ERASEBKGND)
      DispatchMessageA(&message);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void ReportProgress() {
  if (!g_package.progress) return;
  g_package.progress();
  DropPendingEvents();
}

bool WriteTarget(const std::string& path, const PackageEntry& entry, const uint8_t* data) {
  FileHandle target;
  WithAdministratorRetry([&] {
    target = FileHandle(CreateTarget(path));
    return target.Valid();
  });
  if (!target.Valid()) return false;
  if (!WriteAll(target.Get(), data, entry.size)) {
    // A disk that filled up part-way: no truncated file stays in the entry's place.
    target.Close();
    DeleteFileA(path.c_str());
    return false;
  }
  SetEntryTimes(target.Get(), entry);
  return true;
}
}  // namespace

bool ExtractEntry(const std::string& targetFolder, bool write) {
  if (g_source == INVALID_HANDLE_VALUE || g_package.current >= g_package.entries.size())
    return false;
  const PackageEntry& entry = g_package.entries[g_package.current];
  const std::string path = targetFolder + entry.name;

  // A file of 2 GiB or more cannot be held by the reader's 32-bit signed sizes.
  if (static_cast<int32_t>(entry.size) < 0) return false;
  if (entry.size == 0) {
    if (!write || !IsSafeEntryName(entry.name)) return false;
    FileHandle target(CreateTarget(path));
    if (!target.Valid()) return false;
    SetEntryTimes(target.Get(), entry);
    return true;
  }
  if (!write) return false;

  bool result = false;
  if (IsSafeEntryName(entry.name)) {
    // At most one entry's stored bytes and its unpacked bytes are held at a time.
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[entry.storedSize ? entry.storedSize : 1]);
    if (stored && ReadFileAt(g_source, g_entryPosition, stored.get(), entry.storedSize)) {
      if (entry.storedSize == entry.size) {
        result = WriteTarget(path, entry, stored.get());
      } else {
        std::unique_ptr<uint8_t[]> unpacked(new (std::nothrow) uint8_t[entry.size + 8u]);
        if (unpacked &&
            DecodeEntryData(entry, {stored.get(), entry.storedSize}, {unpacked.get(), entry.size + 8u})) {
          stored.reset();
          result = WriteTarget(path, entry, unpacked.get());
        }
      }
    }
  }
  ReportProgress();
  return result;
}

bool ExtractPackage(const std::string& targetFolder, const std::string& noCopyList) {
  std::string target = targetFolder;
  if (!target.empty() && target.back() != '\\' && target.back() != '/') target += '\\';

  FileHandle source(CreateFileA(g_package.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Nothing to extract is not a failure; entries that cannot be read are.
  if (!source.Valid()) return g_package.entries.empty();

  g_source = source.Get();
  bool result = true;
  const std::vector<uint32_t> positions = EntryDataPositions(g_package.entries, g_package.dataStart);
  for (size_t i = 0; i < g_package.entries.size(); ++i) {
    g_package.current = i;
    g_entryPosition = positions[i];
    const PackageEntry& entry = g_package.entries[i];
    if (entry.kind == kEntryFolder) {
      if (IsSafeEntryName(entry.name))
        CreateFolderPath(target + entry.name);
      else
        result = false;
    } else if (entry.kind == kEntryFile) {
      const bool keep = NoCopyListKeeps(noCopyList, entry.name) && FileExists(target + entry.name);
      if (!keep && IsSafeEntryName(entry.name)) CreateFolderPath(target + FolderPart(entry.name));
      if (!ExtractEntry(target, !keep)) result = false;
    }
  }
  g_source = INVALID_HANDLE_VALUE;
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
