// The host side of kvpack: paths, whole files and file times on Linux and on Windows, and the
// walk of an input folder.
#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/code_page.h"
#include "core/package_format.h"
#include "kvpack_internal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace kvpack {

// On Windows the wide path is converted to UTF-8 in two passes, the first with no buffer to learn
// the byte count; elsewhere the native string is returned as it is.
std::string Show(const fs::path& p) {
#ifdef _WIN32
  const std::wstring w = p.wstring();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
#else
  return p.string();
#endif
}

// Building from std::u8string makes the path read the bytes as UTF-8 whatever the locale is.
fs::path Utf8Path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// Returns false so that bool functions can end with "return Fail(...)".
bool Fail(std::string& error, const fs::path& file, const std::string& reason) {
  error = Show(file) + ": " + reason;
  return false;
}

fs::path OwnExecutable() {
#ifdef _WIN32
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // GetModuleFileNameW fills the whole buffer when it had to cut the name, so only n below the
    // size means a complete name; otherwise the buffer doubles from MAX_PATH and the call repeats.
    if (n < path.size()) {
      path.resize(n);
      return fs::path(path);
    }
    path.resize(path.size() * 2);
  }
#else
  std::error_code ec;
  // On Linux the name is the target of the /proc/self/exe link; any error gives the empty path.
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : path;
#endif
}

// The size is taken before opening, so a file at or above kPackageSizeLimit is refused without
// reading it.
bool ReadWhole(const fs::path& path, std::vector<uint8_t>& data, std::string& error) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  if (ec) return Fail(error, path, "cannot read: " + ec.message());
  if (size >= kPackageSizeLimit) return Fail(error, path, "file of 2 GiB or more");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path, "cannot read the file");
  data.resize(static_cast<size_t>(size));
  // An empty file skips the read and still succeeds with empty data.
  if (size && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
    return Fail(error, path, "cannot read the file");
  return true;
}

// Truncates an existing file; empty data gives an empty file.
bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& data, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing before the check flushes the buffer, so a failed last write is reported too.
  out.close();
  if (!out) return Fail(error, path, "cannot write the file");
  return true;
}

// On Windows the Windows-1252 bytes become UTF-16 and then UTF-8 through Show; elsewhere
// Windows1252ToUtf8 converts them at once.
std::string DisplayName(const std::string& name) {
#ifdef _WIN32
  const int n = MultiByteToWideChar(1252, 0, name.c_str(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, name.c_str(), static_cast<int>(name.size()), w.data(), n);
  return Show(fs::path(w));
#else
  return Windows1252ToUtf8(name);
#endif
}

// Both results are FILETIME counts of 100-nanosecond ticks, where 1970 is kFiletimeUnixEpoch
// ticks. Returns false only when the file's data cannot be read.
bool ReadFileTimes(const fs::path& path, uint64_t& creation, uint64_t& lastWrite) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &info)) return false;
  creation = static_cast<uint64_t>(info.ftCreationTime.dwHighDateTime) << 32 |
             info.ftCreationTime.dwLowDateTime;
  lastWrite = static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
              info.ftLastWriteTime.dwLowDateTime;
  return true;
#else
  // One second and 500 nanoseconds after 1970 give 10000005 ticks plus kFiletimeUnixEpoch; times
  // before the FILETIME zero give 0 instead of wrapping.
  auto toFiletime = [](int64_t seconds, uint32_t nanoseconds) -> uint64_t {
    const int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    if (ticks < -static_cast<int64_t>(kFiletimeUnixEpoch)) return 0;
    return static_cast<uint64_t>(ticks + static_cast<int64_t>(kFiletimeUnixEpoch));
  };
  struct statx sx;
  // statx comes first because it can report a birth time; when the file system has none,
  // STATX_BTIME is missing from stx_mask and the creation time copies the last write time.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &sx) == 0) {
    lastWrite = toFiletime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    creation = (sx.stx_mask & STATX_BTIME) ? toFiletime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                           : lastWrite;
    return true;
  }
  // Used when statx fails: stat has no birth time, so both results get the modification time.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  lastWrite = creation = toFiletime(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
  return true;
#endif
}

bool WriteFileTimes(const fs::path& path, uint64_t creation, uint64_t lastWrite) {
#ifdef _WIN32
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well as a file.
  HANDLE h = CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME c{static_cast<DWORD>(creation), static_cast<DWORD>(creation >> 32)};
  FILETIME w{static_cast<DWORD>(lastWrite), static_cast<DWORD>(lastWrite >> 32)};
  // The null access time leaves that time unchanged.
  const bool ok = SetFileTime(h, &c, nullptr, &w) != 0;
  CloseHandle(h);
  return ok;
#else
  (void)creation;  // Linux cannot set a birth time.
  // Back from FILETIME ticks to Unix seconds and nanoseconds.
  const int64_t ticks = static_cast<int64_t>(lastWrite) - static_cast<int64_t>(kFiletimeUnixEpoch);
  int64_t seconds = ticks / 10000000, rest = ticks % 10000000;
  // Division truncates toward zero, so a negative remainder is moved up by one second: ticks of -5
  // give seconds -1 and rest 9999995.
  if (rest < 0) rest += 10000000, --seconds;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT keeps the access time; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(rest * 100);
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

// Reads a decimal count of seconds since 1970 as FILETIME ticks: "1" gives 10000000 plus
// kFiletimeUnixEpoch. Empty text, signs, blanks and any other non-digit give false.
bool SourceDateEpochTime(const std::string& text, uint64_t& filetime) {
  // kLimit is the largest seconds value whose ticks plus kFiletimeUnixEpoch still fit in uint64_t;
  // checking after each digit keeps seconds * 10 from overflowing.
  constexpr uint64_t kLimit = (UINT64_MAX - kFiletimeUnixEpoch) / 10000000u;
  if (text.empty()) return false;
  uint64_t seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
    if (seconds > kLimit) return false;
  }
  filetime = seconds * 10000000u + kFiletimeUnixEpoch;
  return true;
}

// With creationFromLastWrite the creation time first takes the last write time; then both are
// capped at times.latest, so neither is later than that bound.
void ApplyTimeRule(const TimeRule& times, SourceItem& item) {
  if (times.creationFromLastWrite) item.creationTime = item.lastWriteTime;
  item.creationTime = std::min(item.creationTime, times.latest);
  item.lastWriteTime = std::min(item.lastWriteTime, times.latest);
}

// One item for each folder and regular file below root, root itself left out; the first problem
// stops the walk, with error naming the path.
bool CollectTree(const fs::path& root, const TimeRule& times, std::vector<SourceItem>& items,
                 std::string& error) {
  items.clear();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Fail(error, root, "not a folder");
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) return Fail(error, root, "cannot read the folder: " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return Fail(error, root, "cannot read the folder: " + ec.message());
    const fs::path& path = it->path();
    std::error_code statError;
    // fs::status follows symbolic links, so a link counts as what it points to; anything that is
    // neither a folder nor a regular file stops the walk.
    const fs::file_status status = fs::status(path, statError);
    if (statError) return Fail(error, path, "cannot read: " + statError.message());
    SourceItem item;
    item.path = path;
    item.folder = fs::is_directory(status);
    if (!item.folder && !fs::is_regular_file(status))
      return Fail(error, path, "not a regular file");
    std::string reason;
    // Names are relative to root, so "sub/a.txt" below the root becomes "sub\a.txt".
    if (!PackageName(fs::relative(path, root, statError), item.name, reason))
      return Fail(error, path, reason);
    if (item.folder) {
      // The trailing backslash marks a folder name and sorts it before the names of its contents.
      item.name += '\\';
    } else {
      item.size = fs::file_size(path, statError);
      if (statError) return Fail(error, path, "cannot read: " + statError.message());
      if (item.size >= kPackageSizeLimit) return Fail(error, path, "file of 2 GiB or more");
    }
    if (!ReadFileTimes(path, item.creationTime, item.lastWriteTime))
      return Fail(error, path, "cannot read the file's times");
    ApplyTimeRule(times, item);
    items.push_back(std::move(item));
  }
  // Byte order of the package names: a folder ("a\") sorts before everything inside it.
  std::sort(items.begin(), items.end(),
            [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
  return true;
}

// Returns false without touching out when IsSafeEntryName rejects the name. Both separators split
// the name, and empty and "." components are skipped, so "docs\readme.txt" gives
// root/docs/readme.txt and the trailing backslash of "docs\" adds nothing.
bool OutputPath(const fs::path& root, const std::string& name, fs::path& out) {
  if (!IsSafeEntryName(name)) return false;
  fs::path path = root;
  size_t start = 0;
  // The loop runs on to i == name.size() so the last component is added too.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
    const std::string component = name.substr(start, i - start);
    start = i + 1;
    if (component.empty() || component == ".") continue;
#ifdef _WIN32
    const int n = MultiByteToWideChar(1252, 0, component.c_str(), static_cast<int>(component.size()),
                                      nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(1252, 0, component.c_str(), static_cast<int>(component.size()), w.data(), n);
    path /= fs::path(w);
#else
    path /= Windows1252ToUtf8(component);
#endif
  }
  out = path;
  return true;
}

}  // namespace kvpack
