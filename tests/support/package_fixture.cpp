/*
 * Reads and sets file times as 64-bit FILETIME values, checks whether a folder keeps a creation
 * time that was set, and builds package bytes from FixtureEntry lists through PackageWriter,
 * placed after a caller-given prefix. CompressibleText and NoiseBytes make repeatable content, one
 * kind that compresses well and one that does not.
 */
#include "package_fixture.h"

#include <windows.h>

#include "win32_helpers.h"

namespace {
// Splits the 64-bit value into the low and high DWORD halves that FILETIME stores; FromFiletime
// joins them back, so a value passes through both unchanged.
FILETIME ToFiletime(uint64_t t) { return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }
uint64_t FromFiletime(const FILETIME& f) {
  return static_cast<uint64_t>(f.dwHighDateTime) << 32 | f.dwLowDateTime;
}
}  // namespace

// Returns 0 for a missing or unreadable path, which a caller cannot tell apart from a real zero
// time.
uint64_t CreationTimeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)
             ? FromFiletime(info.ftCreationTime)
             : 0;
}

uint64_t LastWriteTimeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)
             ? FromFiletime(info.ftLastWriteTime)
             : 0;
}

bool SetTimes(const std::string& path, uint64_t creation, uint64_t lastWrite) {
  // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder as well as a file; only
  // write-attributes access is requested.
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const FILETIME c = ToFiletime(creation), w = ToFiletime(lastWrite);
  // The null middle argument leaves the last-access time as it is.
  const bool ok = SetFileTime(h, &c, nullptr, &w) != 0;
  CloseHandle(h);
  return ok;
}

bool FileSystemKeepsCreationTimes(const std::string& folder) {
  const std::string probe = folder + "creation-time-probe.tmp";
  WriteFileText(probe, "probe");
  // Two different values, so a file system that reports the last-write time as the creation time
  // fails the comparison.
  const uint64_t creation = 0x01D0000000000001ull, lastWrite = 0x01D5000000000003ull;
  const bool kept = SetTimes(probe, creation, lastWrite) && CreationTimeOf(probe) == creation;
  DeleteFileA(probe.c_str());
  return kept;
}

std::vector<uint8_t> BuildPackage(const std::vector<FixtureEntry>& entries,
                                  const std::string& prefix, bool compress) {
  std::vector<uint8_t> out(prefix.begin(), prefix.end());
  // The prefix is copied into out first and its size is given to the writer; AddFile and Finish
  // append to that same buffer, so the prefix stays at its front.
  PackageWriter writer(static_cast<uint32_t>(prefix.size()), PackLevel::Normal, compress);
  for (const FixtureEntry& e : entries) {
    if (e.kind == kEntryFolder) {
      writer.AddFolder(e.name, e.creationTime, e.lastWriteTime);
    } else {
      const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(e.data.data()),
                                          e.data.size());
      writer.AddFile(e.name, data, e.creationTime, e.lastWriteTime, out);
    }
  }
  writer.Finish(out);
  return out;
}

bool WritePackage(const std::string& path, const std::vector<FixtureEntry>& entries,
                  const std::string& prefix, bool compress) {
  const std::vector<uint8_t> bytes = BuildPackage(entries, prefix, compress);
  return WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

// Lines repeat a small set of numbers (0 to 52) picked by line and seed, so the text compresses
// well; the last line is cut to give exactly size bytes, and size 0 gives an empty string.
std::string CompressibleText(size_t size, int seed) {
  std::string text;
  for (int line = 0; text.size() < size; ++line)
    text += "Line " + std::to_string((line * 7 + seed) % 53) + " of the product's readme.\r\n";
  text.resize(size);
  return text;
}

std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string data(size, '\0');
  for (char& c : data) {
    // Each byte is the top 8 bits of a 32-bit state that is advanced once per byte, so the same
    // seed always gives the same bytes.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return data;
}
