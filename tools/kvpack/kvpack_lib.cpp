/*
 * Runs the kvpack command line: Run reads the options and the command word and hands the paths to
 * the matching Cmd function. pack and build walk a folder with CollectTree into name-sorted
 * SourceItems, feed them in that order to a PackageWriter through AddFolder and AddFile, and end
 * with Finish. build puts this package after the stub's bytes, and may first pack a product folder
 * in memory. list, verify and extract read the whole file with LoadPackage, and ForEachFile
 * decodes each file entry for the last two. Messages build paths with Show, and long work draws a
 * Progress bar on stderr.
 */
#include "kvpack_lib.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "core/ini_document.h"
#include "core/package_format.h"
#include "core/text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define KV_ISATTY _isatty
#define KV_FILENO _fileno
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define KV_ISATTY isatty
#define KV_FILENO fileno
#endif

namespace fs = std::filesystem;

namespace kvpack {
namespace {

constexpr uint64_t kFiletimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 as FILETIME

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

// Returns false so that bool functions can end with "return Fail(...)", and Cmd functions with
// "return Fail(...), 1".
bool Fail(std::string& error, const fs::path& file, const std::string& reason) {
  error = Show(file) + ": " + reason;
  return false;
}

// A progress bar on a terminal for work of more than a few megabytes.
class Progress {
 public:
  // The bar is drawn only for a total of at least 8 MiB (8u << 20 bytes) and only when stderr is a
  // terminal; otherwise Advance just counts.
  Progress(const char* label, uint64_t total)
      : label_(label), total_(total),
        shown_(total >= (8u << 20) && KV_ISATTY(KV_FILENO(stderr))) {}
  // Ends the bar's line only if something was drawn, so output that follows starts on a new line.
  ~Progress() {
    if (shown_ && drawn_ >= 0) std::fprintf(stderr, "\n");
  }
  // Redraws only when the whole percent changes: 5 MiB done of 10 MiB gives 50, which fills 20 of
  // the 40 cells. The leading carriage return redraws the same line.
  void Advance(uint64_t bytes) {
    done_ += bytes;
    if (!shown_ || total_ == 0) return;
    // Capped at 100, so a total smaller than the bytes actually passed still shows a full bar.
    const int percent = static_cast<int>(std::min<uint64_t>(100, done_ * 100 / total_));
    if (percent == drawn_) return;
    drawn_ = percent;
    char bar[41];
    const int filled = percent * 40 / 100;
    for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '-';
    bar[40] = 0;
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_, bar, percent);
    std::fflush(stderr);
  }

 private:
  const char* label_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool shown_;
  // Starts at -1, which no percent equals, so the first Advance always draws.
  int drawn_ = -1;
};

// The size is taken first, so a file at or above kPackageSizeLimit is refused before it is opened.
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

// Windows file names cannot hold these, whatever the code page.
bool WindowsNameChar(unsigned char c) {
  // Control characters below 0x20 are refused as well as the listed punctuation and both
  // separators.
  return c >= 0x20 && c != '<' && c != '>' && c != ':' && c != '"' && c != '|' && c != '?' &&
         c != '*' && c != '\\' && c != '/';
}

// Converts one path component of this system to Windows-1252.
bool ComponentName(const fs::path& component, std::string& out, std::string& reason) {
#ifdef _WIN32
  // WC_NO_BEST_FIT_CHARS with usedDefault makes a character without an exact Windows-1252 form
  // fail instead of turning into a look-alike; the first call only measures.
  const std::wstring w = component.wstring();
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, w.c_str(), static_cast<int>(w.size()),
                                    nullptr, 0, nullptr, &usedDefault);
  out.assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, w.c_str(), static_cast<int>(w.size()), out.data(),
                      n, nullptr, &usedDefault);
  if (usedDefault || n <= 0) {
    reason = "name cannot be written in Windows-1252";
    return false;
  }
#else
  // Elsewhere the UTF-8 component goes through Utf8ToWindows1252, which fails when a character has
  // no Windows-1252 form.
  if (!Utf8ToWindows1252(component.string(), out)) {
    reason = "name cannot be written in Windows-1252";
    return false;
  }
#endif
  for (char c : out) {
    if (!WindowsNameChar(static_cast<unsigned char>(c))) {
      reason = "name holds a character that Windows file names cannot hold";
      return false;
    }
  }
  // An empty component fails here too, with the same reason.
  if (out.empty() || out.back() == '.' || out.back() == ' ') {
    reason = "name ends in a dot or a blank, which Windows drops";
    return false;
  }
  return true;
}

// The package form of a path below the root: components in Windows-1252 joined by backslashes.
bool PackageName(const fs::path& relative, std::string& name, std::string& reason) {
  // Each component of the relative path is checked on its own, so "sub/a.txt" becomes "sub\a.txt".
  // The result is false when there is no component at all.
  name.clear();
  for (const fs::path& part : relative) {
    std::string component;
    if (!ComponentName(part, component, reason)) return false;
    if (!name.empty()) name += '\\';
    name += component;
  }
  return !name.empty();
}

// Unknown text sets ok to false and returns Normal, so the caller must test ok.
PackLevel ParseLevel(const std::string& text, bool& ok) {
  ok = true;
  if (text == "fast") return PackLevel::Fast;
  if (text == "normal") return PackLevel::Normal;
  if (text == "max") return PackLevel::Max;
  ok = false;
  return PackLevel::Normal;
}

// Writes the items below `writer` into `sink`, flushing the data area to `file` after each entry
// when a file is given.
bool AddItems(PackageWriter& writer, const std::vector<SourceItem>& items, std::vector<uint8_t>& data,
              std::ofstream* file, const fs::path& outputName, Progress& progress,
              std::string& error) {
  // Items arrive sorted, so folders are added before their contents.
  for (const SourceItem& item : items) {
    if (item.folder) {
      writer.AddFolder(item.name, item.creationTime, item.lastWriteTime);
      continue;
    }
    std::vector<uint8_t> content;
    if (!ReadWhole(item.path, content, error)) return false;
    // A message that mentions both "2 GiB" and "package" is blamed on the output, since the
    // package grew too large; any other AddFile failure is blamed on the input file.
    if (!writer.AddFile(item.name, content, item.creationTime, item.lastWriteTime, data))
      return Fail(error, writer.Error().find("2 GiB") != std::string::npos &&
                                 writer.Error().find("package") != std::string::npos
                             ? outputName
                             : item.path,
                  writer.Error());
    progress.Advance(content.size());
    // With a file the data area is written out and cleared after each entry, so memory holds one
    // entry at a time; without one, data grows into the whole package.
    if (file) {
      file->write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      data.clear();
      if (!*file) return Fail(error, outputName, "cannot write the file");
    }
  }
  return true;
}

// The total that Progress measures against; it is the sum of the item sizes.
uint64_t TotalBytes(const std::vector<SourceItem>& items) {
  uint64_t total = 0;
  for (const SourceItem& item : items) total += item.size;
  return total;
}

// Builds a standalone package of a folder in memory (the product package of a setup).
bool PackTreeInMemory(const fs::path& dir, PackLevel level, std::vector<uint8_t>& package,
                      uint64_t& newestWrite, std::string& error) {
  // newestWrite is the latest last-write time of the files only, folders ignored; with no files it
  // stays 0. CmdBuild gives it to the setup.pck entry.
  std::vector<SourceItem> items;
  if (!CollectTree(dir, items, error)) return false;
  newestWrite = 0;
  for (const SourceItem& item : items)
    if (!item.folder) newestWrite = std::max(newestWrite, item.lastWriteTime);
  // The first argument is 0 here, whereas CmdBuild passes the stub's length, since there the
  // package follows the stub in the same buffer.
  PackageWriter writer(0, level);
  Progress progress("kvpack: packing product", TotalBytes(items));
  package.clear();
  if (!AddItems(writer, items, package, nullptr, dir, progress, error)) return false;
  if (!writer.Finish(package)) return Fail(error, dir, writer.Error());
  return true;
}

bool LoadPackage(const fs::path& file, std::vector<uint8_t>& bytes, PackageDirectory& directory,
                 std::string& error) {
  // The size check comes first so that reading the last four bytes stays inside the buffer; the
  // signature is read little-endian from the very end.
  if (!ReadWhole(file, bytes, error)) return false;
  if (bytes.size() < kPackageTrailerSize ||
      ReadLe32(bytes.data() + bytes.size() - 4) != kPackageSignature)
    return Fail(error, file, "not a package (no \"Pack\" signature at the end)");
  if (!ReadPackageDirectory(bytes, directory)) return Fail(error, file, "damaged package directory");
  return true;
}

// Gives "YYYY-MM-DD HH:MM:SS" in UTC; a time before 1970 gives blanks in place of the text.
std::string FormatTime(uint64_t filetime) {
  if (filetime < kFiletimeUnixEpoch) return "                   ";
  const int64_t seconds = static_cast<int64_t>((filetime - kFiletimeUnixEpoch) / 10000000u);
  // Civil date from days since 1970 (proleptic Gregorian), independent of the time zone.
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // Shifts day 0 to 1 March of year 0, so each leap day falls at the end of its year. For
  // 1970-01-01: days 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, day 1, month 1, year 369
  // + 1600 + 1 = 1970.
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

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

// Prints one header line and then one line per entry, in the directory's order.
int CmdList(const fs::path& file, std::string& out, std::string& error) {
  std::vector<uint8_t> bytes;
  PackageDirectory dir;
  if (!LoadPackage(file, bytes, dir, error)) return 1;
  char line[160];
  std::snprintf(line, sizeof line, "%zu entries, %u bytes unpacked, data start %u, directory %u of %u bytes\n",
                dir.entries.size(), dir.totalSize, dir.trailer.dataStart,
                dir.trailer.directoryStoredSize, dir.trailer.directorySize);
  out += line;
  for (const PackageEntry& e : dir.entries) {
    // Unknown kinds print "?"; storage shows "raw" when the stored size equals the size, "jc" when
    // it differs, and blanks for folders and empty files.
    const char* kind = e.kind == kEntryFolder ? "dir " : e.kind == kEntryFile ? "file" : "?   ";
    const char* storage = e.kind != kEntryFile || e.size == 0 ? "    "
                          : e.storedSize == e.size           ? "raw "
                                                             : "jc  ";
    std::snprintf(line, sizeof line, "%s %s %10u %10u  %s  ", kind, storage, e.size, e.storedSize,
                  FormatTime(e.lastWriteTime).c_str());
    out += line;
    out += DisplayName(e.name);
    out += '\n';
  }
  return 0;
}

// Decodes every file entry; `visit` receives each entry with its unpacked bytes.
template <class Visit>
bool ForEachFile(const fs::path& file, const std::vector<uint8_t>& bytes,
                 const PackageDirectory& dir, std::string& error, Visit visit) {
  // The start of each entry's stored bytes, counted from dataStart; positions[i] belongs to
  // entries[i].
  const std::vector<uint32_t> positions = EntryDataPositions(dir.entries, dir.trailer.dataStart);
  Progress progress("kvpack: reading", dir.totalSize);
  std::vector<uint8_t> data;
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    const PackageEntry& e = dir.entries[i];
    // Entries that are not files are visited with the buffer left from the previous file, so
    // visitors must not read it for them.
    if (e.kind != kEntryFile) {
      if (!visit(e, data)) return false;
      continue;
    }
    // A size with the top bit set is refused before any memory is allocated for it.
    if (static_cast<int32_t>(e.size) < 0)
      return Fail(error, file, "entry " + DisplayName(e.name) + " claims 2 GiB or more");
    // Eight zero bytes beyond the size are allocated for DecodeEntryData to write into; the resize
    // below trims them before the visitor sees the data.
    data.assign(static_cast<size_t>(e.size) + 8, 0);
    const std::span<const uint8_t> stored(bytes.data() + positions[i], e.storedSize);
    if (!DecodeEntryData(e, stored, data))
      return Fail(error, file, "entry " + DisplayName(e.name) + " is damaged");
    data.resize(e.size);
    if (!visit(e, data)) return false;
    progress.Advance(e.size);
  }
  return true;
}

// Decodes every entry, and stops at the first whose name IsSafeEntryName rejects; on success it
// prints the counts and returns 0.
int CmdVerify(const fs::path& file, std::string& out, std::string& error) {
  std::vector<uint8_t> bytes;
  PackageDirectory dir;
  if (!LoadPackage(file, bytes, dir, error)) return 1;
  size_t files = 0, folders = 0;
  const bool ok = ForEachFile(file, bytes, dir, error, [&](const PackageEntry& e, const std::vector<uint8_t>&) {
    // Every entry that is not a file is counted as a folder.
    if (!IsSafeEntryName(e.name))
      return Fail(error, file, "entry name " + DisplayName(e.name) + " leaves the target folder");
    (e.kind == kEntryFile ? files : folders)++;
    return true;
  });
  if (!ok) return 1;
  char line[128];
  std::snprintf(line, sizeof line, "OK: %zu files, %zu folders, %u bytes\n", files, folders, dir.totalSize);
  out += line;
  return 0;
}

// Writes files as they are decoded and sets their times; folders are created at once but get their
// times only after all the files.
int CmdExtract(const fs::path& file, const fs::path& target, std::string& out, std::string& error) {
  std::vector<uint8_t> bytes;
  PackageDirectory dir;
  if (!LoadPackage(file, bytes, dir, error)) return 1;
  std::error_code ec;
  // A failure here is not reported; the file writes below will fail instead.
  fs::create_directories(target, ec);
  std::vector<std::pair<fs::path, const PackageEntry*>> folders;
  size_t files = 0;
  const bool ok = ForEachFile(file, bytes, dir, error, [&](const PackageEntry& e, const std::vector<uint8_t>& data) {
    // Entries of unknown kinds are skipped without an error.
    if (e.kind != kEntryFile && e.kind != kEntryFolder) return true;
    fs::path path;
    if (!OutputPath(target, e.name, path))
      return Fail(error, file, "entry name " + DisplayName(e.name) + " leaves the target folder");
    std::error_code ec2;
    if (e.kind == kEntryFolder) {
      fs::create_directories(path, ec2);
      // The pointer into dir.entries stays valid because dir outlives the loop below.
      folders.emplace_back(path, &e);
      return true;
    }
    fs::create_directories(path.parent_path(), ec2);
    if (!WriteWhole(path, data, error)) return false;
    // A failure to set the times is not reported.
    WriteFileTimes(path, e.creationTime, e.lastWriteTime);
    ++files;
    return true;
  });
  if (!ok) return 1;
  // Folder times last, since writing the files inside changed them.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    WriteFileTimes(it->first, it->second->creationTime, it->second->lastWriteTime);
  out += "extracted " + std::to_string(files) + " files to " + Show(target) + "\n";
  return 0;
}

// The package is written to the output as it grows; on any failure the partial file is removed.
int CmdPack(const fs::path& dir, const fs::path& output, PackLevel level, std::string& out,
            std::string& error) {
  std::vector<SourceItem> items;
  if (!CollectTree(dir, items, error)) return 1;
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  // The comma operator returns 1 after Fail has set the error.
  if (!file) return Fail(error, output, "cannot write the file"), 1;
  PackageWriter writer(0, level);
  Progress progress("kvpack: packing", TotalBytes(items));
  std::vector<uint8_t> data;
  bool ok = AddItems(writer, items, data, &file, output, progress, error);
  if (ok && !writer.Finish(data)) ok = Fail(error, output, writer.Error());
  if (!ok) {
    file.close();
    std::error_code ec;
    fs::remove(output, ec);
    return 1;
  }
  // Finish put the last bytes into data, which still have to be written after the entries.
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  file.close();
  if (!file) return Fail(error, output, "cannot write the file"), 1;
  out += "packed " + std::to_string(writer.Entries().size()) + " entries into " + Show(output) +
         " (" + std::to_string(writer.Position()) + " bytes)\n";
  return 0;
}

// The split package's name: every ".exe" of the file name replaced by ".pkj", as the installer
// derives it from its own path.
bool SplitName(const fs::path& output, fs::path& split) {
  // "Setup.exe" gives "Setup.pkj" and "a.exe.exe" gives "a.pkj.pkj"; the match is case-sensitive,
  // and a name without ".exe" gives false.
  const std::string name = output.filename().string();
  std::string replaced;
  size_t pos = 0;
  for (size_t hit; (hit = name.find(".exe", pos)) != std::string::npos; pos = hit + 4)
    replaced += name.substr(pos, hit - pos) + ".pkj";
  replaced += name.substr(pos);
  if (replaced == name) return false;
  split = output.parent_path() / replaced;
  return true;
}

// Reads the stub, walks the setup folder, optionally packs the product folder, and writes the stub
// followed by a package of the setup items to output.
int CmdBuild(const fs::path& setupDir, const fs::path& stub, const fs::path& output,
             const fs::path& productDir, bool split, PackLevel level, std::string& out,
             std::string& warnings, std::string& error) {
  std::vector<uint8_t> stubBytes;
  if (!ReadWhole(stub, stubBytes, error)) return 1;
  std::vector<SourceItem> items;
  if (!CollectTree(setupDir, items, error)) return 1;

  // The descriptor's Split value must agree with where the product package goes.
  const auto ini = std::find_if(items.begin(), items.end(), [](const SourceItem& i) {
    // Only a top-level setup.ini matches, since deeper names hold a backslash; the case of the
    // name is ignored.
    return !i.folder && EqualsNoCase(i.name, "setup.ini");
  });
  if (ini == items.end()) {
    warnings += "warning: " + Show(setupDir) + " has no setup.ini\n";
  } else {
    std::vector<uint8_t> text;
    if (!ReadWhole(ini->path, text, error)) return 1;
    IniDocument document;
    document.Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    document.SelectGroup("Settings");
    // Only the low byte of the number counts: Split=256 reads as 0.
    const bool iniSplit = (document.ReadNumber("Split", 0) & 0xFF) != 0;
    if (iniSplit != split)
      warnings += "warning: " + Show(ini->path) + ": [Settings] Split=" + (iniSplit ? "1" : "0") +
                  " but the package is built " + (split ? "with" : "without") + " --split\n";
  }

  fs::path splitPath;
  if (split && productDir.empty()) return Fail(error, output, "--split needs --product"), 1;
  if (split && !SplitName(output, splitPath))
    return Fail(error, output, "a split setup's name must contain \".exe\" (lower case)"), 1;

  std::vector<uint8_t> product;
  if (!productDir.empty()) {
    // The clash test is exact and case-sensitive, and it is an error only without --split.
    const bool clash = std::any_of(items.begin(), items.end(), [](const SourceItem& i) {
      return i.name == "setup.pck";
    });
    if (clash && !split)
      return Fail(error, setupDir, "holds a setup.pck and --product makes another"), 1;
    uint64_t newest = 0;
    // With --split the product goes to its own file and no setup.pck entry is added.
    if (!PackTreeInMemory(productDir, level, product, newest, error)) return 1;
    if (split) {
      if (!WriteWhole(splitPath, product, error)) return 1;
    } else {
      // pck's path stays empty; the loop below uses this to take the bytes from product instead of
      // reading a file.
      SourceItem pck;
      pck.name = "setup.pck";
      pck.size = product.size();
      pck.creationTime = pck.lastWriteTime = newest;
      items.push_back(pck);
      // Sorted again so that setup.pck takes its place in byte order among the other names.
      std::sort(items.begin(), items.end(),
                [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
    }
  }

  if (stubBytes.size() >= kPackageSizeLimit)
    return Fail(error, stub, "stub of 2 GiB or more"), 1;
  PackageWriter writer(static_cast<uint32_t>(stubBytes.size()), level);
  // The image starts as the stub's bytes, and the writer appends the entries and its directory
  // after them.
  std::vector<uint8_t> image = std::move(stubBytes);
  Progress progress("kvpack: building", TotalBytes(items));
  for (const SourceItem& item : items) {
    if (item.folder) {
      writer.AddFolder(item.name, item.creationTime, item.lastWriteTime);
      continue;
    }
    std::vector<uint8_t> content;
    const bool isProduct = item.path.empty();
    if (!isProduct && !ReadWhole(item.path, content, error)) return 1;
    const std::vector<uint8_t>& bytes = isProduct ? product : content;
    if (!writer.AddFile(item.name, bytes, item.creationTime, item.lastWriteTime, image))
      return Fail(error, output, writer.Error()), 1;
    progress.Advance(bytes.size());
  }
  if (!writer.Finish(image)) return Fail(error, output, writer.Error()), 1;
  if (!WriteWhole(output, image, error)) return 1;
  out += "built " + Show(output) + " (" + std::to_string(image.size()) + " bytes, " +
         std::to_string(writer.Entries().size()) + " entries)";
  if (split) out += " and " + Show(splitPath) + " (" + std::to_string(product.size()) + " bytes)";
  out += "\n";
  return 0;
}

const char kHelp[] =
    "usage: kvpack COMMAND [options]\n"
    "  pack DIR -o FILE            standalone product package of a folder\n"
    "  build SETUPDIR --stub kestravon.exe -o Setup.exe [--product DIR] [--split]\n"
    "                              setup executable: the stub with the setup folder appended,\n"
    "                              the product folder as setup.pck inside it or, with --split,\n"
    "                              beside it as Setup.pkj\n"
    "  list FILE                   entries of a package or setup executable\n"
    "  verify FILE                 decode every entry and check its checksum\n"
    "  extract FILE DIR            unpack a package or setup executable into DIR\n"
    "options:\n"
    "  -l, --level fast|normal|max compression effort (default normal)\n"
    "  -h, --help                  this text\n";

}  // namespace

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
  auto toFiletime = [](int64_t seconds, uint32_t nanoseconds) -> uint64_t {
    const int64_t ticks = seconds * 10000000 + nanoseconds / 100;
    if (ticks < -static_cast<int64_t>(kFiletimeUnixEpoch)) return 0;
    return static_cast<uint64_t>(ticks + static_cast<int64_t>(kFiletimeUnixEpoch));
  };
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &sx) == 0) {
    lastWrite = toFiletime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    creation = (sx.stx_mask & STATX_BTIME) ? toFiletime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                           : lastWrite;
    return true;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  lastWrite = creation = toFiletime(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
  return true;
#endif
}

bool WriteFileTimes(const fs::path& path, uint64_t creation, uint64_t lastWrite) {
#ifdef _WIN32
  HANDLE h = CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME c{static_cast<DWORD>(creation), static_cast<DWORD>(creation >> 32)};
  FILETIME w{static_cast<DWORD>(lastWrite), static_cast<DWORD>(lastWrite >> 32)};
  const bool ok = SetFileTime(h, &c, nullptr, &w) != 0;
  CloseHandle(h);
  return ok;
#else
  (void)creation;  // Linux cannot set a birth time.
  const int64_t ticks = static_cast<int64_t>(lastWrite) - static_cast<int64_t>(kFiletimeUnixEpoch);
  int64_t seconds = ticks / 10000000, rest = ticks % 10000000;
  if (rest < 0) rest += 10000000, --seconds;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(rest * 100);
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

bool CollectTree(const fs::path& root, std::vector<SourceItem>& items, std::string& error) {
  items.clear();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Fail(error, root, "not a folder");
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) return Fail(error, root, "cannot read the folder: " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return Fail(error, root, "cannot read the folder: " + ec.message());
    const fs::path& path = it->path();
    std::error_code statError;
    const fs::file_status status = fs::status(path, statError);
    if (statError) return Fail(error, path, "cannot read: " + statError.message());
    SourceItem item;
    item.path = path;
    item.folder = fs::is_directory(status);
    if (!item.folder && !fs::is_regular_file(status))
      return Fail(error, path, "not a regular file");
    std::string reason;
    if (!PackageName(fs::relative(path, root, statError), item.name, reason))
      return Fail(error, path, reason);
    if (item.folder) {
      item.name += '\\';
    } else {
      item.size = fs::file_size(path, statError);
      if (statError) return Fail(error, path, "cannot read: " + statError.message());
      if (item.size >= kPackageSizeLimit) return Fail(error, path, "file of 2 GiB or more");
    }
    if (!ReadFileTimes(path, item.creationTime, item.lastWriteTime))
      return Fail(error, path, "cannot read the file's times");
    items.push_back(std::move(item));
  }
  // Byte order of the package names: a folder ("a\") sorts before everything inside it.
  std::sort(items.begin(), items.end(),
            [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
  return true;
}

bool OutputPath(const fs::path& root, const std::string& name, fs::path& out) {
  if (!IsSafeEntryName(name)) return false;
  fs::path path = root;
  size_t start = 0;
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

// Returns 0 for help, 2 for wrong options or arguments, and otherwise the command's own result.
// Options may come before or after the positional words.
int Run(const std::vector<std::string>& args, std::string& out, std::string& warnings,
        std::string& error) {
  std::vector<std::string> positional;
  std::string output, stub, product;
  bool split = false;
  PackLevel level = PackLevel::Normal;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it; at the end of the list it
    // sets the error.
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      target = args[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      out += kHelp;
      return 0;
    } else if (a == "-o" || a == "--output") {
      if (!value(output)) return 2;
    } else if (a == "--stub") {
      if (!value(stub)) return 2;
    } else if (a == "--product") {
      if (!value(product)) return 2;
    } else if (a == "--split") {
      split = true;
    } else if (a == "-l" || a == "--level") {
      std::string text;
      if (!value(text)) return 2;
      bool ok;
      level = ParseLevel(text, ok);
      if (!ok) {
        error = "level must be fast, normal or max, not " + text;
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a + " (see kvpack --help)";
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) {
    error = "no command given (see kvpack --help)";
    return 2;
  }
  const std::string command = positional[0];
  // count is the number of words after the command; wantsOutput requires -o.
  auto need = [&](size_t count, bool wantsOutput) {
    if (positional.size() != count + 1 || (wantsOutput && output.empty())) {
      error = "wrong arguments for " + command + " (see kvpack --help)";
      return false;
    }
    return true;
  };
  if (command == "pack") {
    if (!need(1, true)) return 2;
    return CmdPack(Utf8Path(positional[1]), Utf8Path(output), level, out, error);
  }
  if (command == "build") {
    if (!need(1, true)) return 2;
    if (stub.empty()) {
      error = "build needs --stub kestravon.exe";
      return 2;
    }
    // An empty --product stays an empty path, which CmdBuild reads as no product package.
    return CmdBuild(Utf8Path(positional[1]), Utf8Path(stub), Utf8Path(output),
                    product.empty() ? fs::path() : Utf8Path(product), split, level, out,
                    warnings, error);
  }
  if (command == "list") {
    if (!need(1, false)) return 2;
    return CmdList(Utf8Path(positional[1]), out, error);
  }
  if (command == "verify") {
    if (!need(1, false)) return 2;
    return CmdVerify(Utf8Path(positional[1]), out, error);
  }
  if (command == "extract") {
    if (!need(2, false)) return 2;
    return CmdExtract(Utf8Path(positional[1]), Utf8Path(positional[2]), out, error);
  }
  error = "unknown command " + command + " (see kvpack --help)";
  return 2;
}

}  // namespace kvpack
