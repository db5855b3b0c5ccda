// kvpack's commands: pack, build, list, verify and extract.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "core/descriptor.h"
#include "core/ini_document.h"
#include "core/package_format.h"
#include "core/package_writer.h"
#include "core/product_list.h"
#include "core/text.h"
#include "kvpack_internal.h"
#include "manifest_level.h"
#include "setup_check.h"

namespace kvpack {
namespace {

// Writes the items below `writer` into `sink`, flushing the data area to `file` after each entry
// when a file is given.
bool AddItems(PackageWriter& writer, const std::vector<SourceItem>& items, std::vector<uint8_t>& data,
              std::ofstream* file, const fs::path& outputName, Progress& progress,
              std::string& error) {
  // A folder item only records its name and times. For a file item, the content is read from disk
  // when it has a path, and otherwise comes from item.data held in memory. With a file, each
  // entry's bytes in data are written out and then cleared, so only one entry is held at a time.
  // Without a file, data accumulates the whole package.
  for (const SourceItem& item : items) {
    if (item.folder) {
      writer.AddFolder(item.name, item.creationTime, item.lastWriteTime);
      continue;
    }
    std::vector<uint8_t> read;
    if (!item.path.empty() && !ReadWhole(item.path, read, error)) return false;
    const std::vector<uint8_t>& content = item.path.empty() ? item.data : read;
    // An error that mentions both "2 GiB" and "package" concerns the package as a whole, so it is
    // reported against the output. Any other error is reported against the item's source path.
    if (!writer.AddFile(item.name, content, item.creationTime, item.lastWriteTime, data))
      return Fail(error, writer.Error().find("2 GiB") != std::string::npos &&
                                 writer.Error().find("package") != std::string::npos
                             ? outputName
                             : item.path,
                  writer.Error());
    progress.Advance(content.size());
    if (file) {
      file->write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      data.clear();
      // The stream state is checked after every entry, so a full disk stops the packing at the
      // first failed write.
      if (!*file) return Fail(error, outputName, "cannot write the file");
    }
  }
  return true;
}

// The byte total that the progress display counts toward; each Advance adds one file's content
// size.
uint64_t TotalBytes(const std::vector<SourceItem>& items) {
  uint64_t total = 0;
  for (const SourceItem& item : items) total += item.size;
  return total;
}

// The newest last-write time of the files among the items.
uint64_t NewestWrite(const std::vector<SourceItem>& items) {
  // Folders do not count. With no files at all the result is 0.
  uint64_t newest = 0;
  for (const SourceItem& item : items)
    if (!item.folder) newest = std::max(newest, item.lastWriteTime);
  return newest;
}

// Builds a standalone package of a folder's items in memory (the product package of a setup).
bool PackItemsInMemory(const std::vector<SourceItem>& items, const fs::path& dir, PackLevel level,
                       std::vector<uint8_t>& package, std::string& error) {
  // The first argument is 0 because nothing comes before this package. CmdBuild passes the stub's
  // size instead, because its image begins with the stub.
  PackageWriter writer(0, level);
  Progress progress("kvpack: packing product", TotalBytes(items));
  package.clear();
  // A null file keeps the whole package in `package`, which the caller then stores or embeds.
  if (!AddItems(writer, items, package, nullptr, dir, progress, error)) return false;
  // Finish completes the package in the same buffer after the entries' data.
  if (!writer.Finish(package)) return Fail(error, dir, writer.Error());
  return true;
}

bool LoadPackage(const fs::path& file, std::vector<uint8_t>& bytes, PackageDirectory& directory,
                 std::string& error) {
  // The whole file is read into memory; later readers take their spans from these bytes.
  if (!ReadWhole(file, bytes, error)) return false;
  // A signed setup carries its certificate table after the package.
  const uint64_t end = PackageEnd(bytes);
  // The check end < kPackageTrailerSize keeps the read at end - 4 inside the buffer. When end
  // differs from the file size, bytes follow the package, so the message speaks of a certificate
  // table.
  if (end < kPackageTrailerSize || LoadLe32(bytes.data() + end - 4) != kPackageSignature)
    return Fail(error, file, end == bytes.size()
                                 ? "not a package (no \"Pack\" signature at the end)"
                                 : "not a package (no \"Pack\" signature before its certificate table)");
  if (!ReadPackageDirectory(bytes, directory)) return Fail(error, file, "damaged package directory");
  return true;
}

// Formats a FILETIME as "YYYY-MM-DD HH:MM:SS" in UTC.
std::string FormatTime(uint64_t filetime) {
  // Times before 1970 print as 19 spaces, the width of a formatted time, so the list columns stay
  // aligned.
  if (filetime < kFiletimeUnixEpoch) return "                   ";
  // FILETIME counts 100-nanosecond ticks, so dividing by 10000000 gives whole seconds since 1970.
  const int64_t seconds = static_cast<int64_t>((filetime - kFiletimeUnixEpoch) / 10000000u);
  // Civil date from days since 1970 (proleptic Gregorian), independent of the time zone.
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // The offset shifts the day count so that years start in March. Month values 11 and 12 (January
  // and February) then belong to the following calendar year, which is why month <= 2 adds one at
  // the year step.
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  // Worked example for seconds = 86400: days becomes 719469, era 4, doe 135081, yoe 369 and doy
  // 307. That gives mp 10, day 2 and month 1, and year 369 + 1600 + 1 = 1970, so the result is
  // 1970-01-02 00:00:00.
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

}  // namespace

// Prints one summary line with the counts and the trailer's offsets, then one line per directory
// entry.
int CmdList(const fs::path& file, std::string& out, std::string& error) {
  std::vector<uint8_t> bytes;
  PackageDirectory dir;
  if (!LoadPackage(file, bytes, dir, error)) return 1;
  char line[160];
  std::snprintf(line, sizeof line, "%zu entries, %u bytes unpacked, data start %u, directory %u of %u bytes\n",
                dir.entries.size(), dir.totalSize, dir.trailer.dataStart,
                dir.trailer.directoryStoredSize, dir.trailer.directorySize);
  out += line;
  // The certificate table is looked up in the first kExecutableHeadSize bytes, or fewer for a
  // shorter file. The signed line appears only when bytes follow the package end.
  if (const CertificateTable table = FindCertificateTable(std::span<const uint8_t>(bytes).first(
          std::min<size_t>(bytes.size(), kExecutableHeadSize)));
      PackageEnd(bytes) < bytes.size())
    out += "signed: certificate table of " + std::to_string(table.size) + " bytes after the package\n";
  for (const PackageEntry& e : dir.entries) {
    // Any kind other than folder or file shows as "?".
    const char* kind = e.kind == kEntryFolder ? "dir " : e.kind == kEntryFile ? "file" : "?   ";
    // Folders and empty files leave the storage column blank. A file whose stored size equals its
    // size is shown as stored raw; any other file shows "jc".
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

namespace {
// Decodes every file entry; `visit` receives each entry with its unpacked bytes.
template <class Visit>
bool ForEachFile(const fs::path& file, const std::vector<uint8_t>& bytes,
                 const PackageDirectory& dir, std::string& error, Visit visit) {
  // Each entry's offset of stored data in bytes, worked out from the trailer's data start.
  const std::vector<uint32_t> positions = EntryDataPositions(dir.entries, dir.trailer.dataStart);
  Progress progress("kvpack: reading", dir.totalSize);
  // One buffer is reused for every file. Non-file entries are visited with the buffer as it
  // stands, and both callers here ignore it for them.
  std::vector<uint8_t> data;
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    const PackageEntry& e = dir.entries[i];
    if (e.kind != kEntryFile) {
      if (!visit(e, data)) return false;
      continue;
    }
    // Sizes of 2^31 or more turn negative as int32_t, for example 0x80000000, and are rejected
    // before the buffer is allocated.
    if (static_cast<int32_t>(e.size) < 0)
      return Fail(error, file, "entry " + DisplayName(e.name) + " claims 2 GiB or more");
    data.assign(e.size, 0);
    const std::span<const uint8_t> stored(bytes.data() + positions[i], e.storedSize);
    // Decoding fills data to e.size. Any failure is reported as a damaged entry naming the entry.
    if (!DecodeEntryData(e, stored, data))
      return Fail(error, file, "entry " + DisplayName(e.name) + " is damaged");
    // A visitor that returns false has already set error, and the walk stops there.
    if (!visit(e, data)) return false;
    progress.Advance(e.size);
  }
  return true;
}
}  // namespace

// Decodes every entry through ForEachFile and checks that each name stays inside a target folder.
// It prints counts only when all of them pass.
int CmdVerify(const fs::path& file, std::string& out, std::string& error) {
  std::vector<uint8_t> bytes;
  PackageDirectory dir;
  if (!LoadPackage(file, bytes, dir, error)) return 1;
  size_t files = 0, folders = 0;
  const bool ok = ForEachFile(file, bytes, dir, error, [&](const PackageEntry& e, const std::vector<uint8_t>&) {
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

int CmdExtract(const fs::path& file, const fs::path& target, std::string& out, std::string& error) {
  std::vector<uint8_t> bytes;
  PackageDirectory dir;
  if (!LoadPackage(file, bytes, dir, error)) return 1;
  std::error_code ec;
  // A failure here is ignored; it shows up as soon as a file inside cannot be written.
  fs::create_directories(target, ec);
  // The pointers stay valid because dir outlives the loop that sets the folder times.
  std::vector<std::pair<fs::path, const PackageEntry*>> folders;
  size_t files = 0;
  const bool ok = ForEachFile(file, bytes, dir, error, [&](const PackageEntry& e, const std::vector<uint8_t>& data) {
    // Entries of unknown kind are skipped without error.
    if (e.kind != kEntryFile && e.kind != kEntryFolder) return true;
    fs::path path;
    // OutputPath refuses names that would resolve outside target, so nothing is written there.
    if (!OutputPath(target, e.name, path))
      return Fail(error, file, "entry name " + DisplayName(e.name) + " leaves the target folder");
    std::error_code ec2;
    if (e.kind == kEntryFolder) {
      fs::create_directories(path, ec2);
      folders.emplace_back(path, &e);
      return true;
    }
    // The parent folder is created for each file, so files extract even when their folder entry is
    // missing or comes later.
    fs::create_directories(path.parent_path(), ec2);
    if (!WriteWhole(path, data, error)) return false;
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

// Streams the package straight to the output one entry at a time. Only the directory, appended by
// Finish, is written at the end.
int CmdPack(const fs::path& dir, const fs::path& output, PackLevel level, const TimeRule& times,
            std::string& out, std::string& error) {
  std::vector<SourceItem> items;
  if (!CollectTree(dir, times, items, error)) return 1;
  // The output is truncated before packing starts. Every later failure removes it, so no partial
  // package is left behind.
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  if (!file) return Fail(error, output, "cannot write the file"), 1;
  PackageWriter writer(0, level);
  Progress progress("kvpack: packing", TotalBytes(items));
  std::vector<uint8_t> data;
  bool ok = AddItems(writer, items, data, &file, output, progress, error);
  // Finish appends the directory and trailer to data, which is written after the last entry.
  if (ok && !writer.Finish(data)) ok = Fail(error, output, writer.Error());
  if (!ok) {
    file.close();
    std::error_code ec;
    fs::remove(output, ec);
    return 1;
  }
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  file.close();
  // Close flushes the stream, so the final check catches write errors that a buffered write
  // deferred.
  if (!file) return Fail(error, output, "cannot write the file"), 1;
  // Position is the writer's count of bytes in the package, which is also the file's size.
  out += "packed " + std::to_string(writer.Entries().size()) + " entries into " + Show(output) +
         " (" + std::to_string(writer.Position()) + " bytes)\n";
  return 0;
}

namespace {

bool IsRootFile(const SourceItem& item, const char* name) {
  return !item.folder && EqualsNoCase(item.name, name);
}

// Adds kvpack's uninstaller and the list of the product's own files and folders to the product
// items, unless the vendor delivers an uninstaller of its own or none is wanted. `note` tells
// which happened, for the build output.
bool AddUninstaller(std::vector<SourceItem>& items, const fs::path& productDir, const fs::path& stub,
                    const UninstallerChoice& choice, const TimeRule& times, bool wanted,
                    std::string& note, std::string& error) {
  // The order of the checks decides the note: --no-uninstaller, then NoUninstall, then the
  // product's own uninstall.exe. Only after those is a clash with the list's name treated as an
  // error.
  if (!choice.add) {
    note = "uninstaller left out (--no-uninstaller)";
    return true;
  }
  if (!wanted) {
    note = "uninstaller left out: setup.ini sets [Task] NoUninstall";
    return true;
  }
  if (std::any_of(items.begin(), items.end(),
                  [](const SourceItem& i) { return IsRootFile(i, "uninstall.exe"); })) {
    note = "the product folder has its own uninstall.exe: it is delivered instead of kvpack's";
    return true;
  }
  // The name is matched both as a file and with a trailing backslash, so a folder of that name
  // also counts as a clash.
  if (std::any_of(items.begin(), items.end(),
                  [](const SourceItem& i) { return EqualsNoCase(i.name, kProductListName) ||
                                                   EqualsNoCase(i.name, std::string(kProductListName) + "\\"); }))
    return Fail(error, productDir,
                std::string("holds an ") + kProductListName + ", which kvpack writes itself");

  // By default the uninstaller is taken from the stub's own folder.
  const fs::path path = choice.path.empty() ? stub.parent_path() / "uninstall.exe" : choice.path;
  SourceItem program;
  program.name = "uninstall.exe";
  // The hint tells the user how to get past a missing default uninstaller.
  if (!ReadWhole(path, program.data, error)) {
    error += " (the uninstaller: give --uninstaller PATH, or --no-uninstaller)";
    return false;
  }
  program.size = program.data.size();
  if (!ReadFileTimes(path, program.creationTime, program.lastWriteTime))
    return Fail(error, path, "cannot read the file's times");
  // The uninstaller gets the same time rule as the collected items, which includes a
  // SOURCE_DATE_EPOCH cap.
  ApplyTimeRule(times, program);

  // The names are gathered before the two new items are pushed, so the list names only the
  // product's own entries.
  std::vector<std::string> names;
  for (const SourceItem& item : items) names.push_back(item.name);
  const std::string text = ProductListText(names);
  SourceItem list;
  list.name = kProductListName;
  list.data.assign(text.begin(), text.end());
  list.size = list.data.size();
  // The list's times follow its content, so equal inputs still give equal packages.
  list.creationTime = list.lastWriteTime = NewestWrite(items);

  note = "added uninstall.exe (" + std::to_string(program.size) + " bytes) and " +
         kProductListName + " (" + std::to_string(names.size()) + " entries) to the product package";
  items.push_back(std::move(program));
  items.push_back(std::move(list));
  // Re-sorts after the two appends, ordering by byte-wise, case-sensitive name.
  std::sort(items.begin(), items.end(),
            [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
  return true;
}

}  // namespace

// Reads the stub, refuses a signed one and sets the requested elevation in memory. It then
// collects the setup folder, reports the check's findings and builds the product package in
// memory. That package either goes beside the output or joins the setup items as setup.pck.
// Finally every setup item is appended after the stub bytes, and the image is written once.
int CmdBuild(const BuildRequest& request, std::string& out, std::string& warnings,
             std::string& error) {
  const fs::path& setupDir = request.setupDir;
  const fs::path& stub = request.stub;
  const fs::path& output = request.output;
  const fs::path& productDir = request.productDir;
  const bool split = request.split;
  const PackLevel level = request.level;
  const TimeRule& times = request.times;
  std::vector<uint8_t> stubBytes;
  if (!ReadWhole(stub, stubBytes, error)) return 1;
  // A signature covers the file as it was signed: anything appended afterwards breaks it.
  if (FindCertificateTable(std::span<const uint8_t>(stubBytes).first(
                               std::min<size_t>(stubBytes.size(), kExecutableHeadSize)))
          .size != 0)
    return Fail(error, stub,
                "the stub is signed, and appending the setup package would break its signature: "
                "build from the unsigned stub and sign the built setup"),
           1;
  // Only the copy in the installer changes; the stub file stays as it is.
  if (!request.elevation.empty()) {
    std::string reason;
    // Only stubBytes changes here; the stub file on disk is left as it is.
    if (!SetElevationLevel(stubBytes, request.elevation, reason))
      return Fail(error, stub, "cannot set the execution level " + request.elevation + ": " + reason), 1;
  }
  std::vector<SourceItem> items;
  // The setup folder's items become the entries appended after the stub.
  if (!CollectTree(setupDir, times, items, error)) return 1;

  // What the installer will make of the setup folder; it copes with odd input, so the build goes
  // on unless asked to be strict.
  std::vector<Finding> findings;
  // Return code 1 comes only from a failure to run the check itself. Findings of any severity go
  // to warnings.
  if (!CheckSetup({setupDir, productDir, split}, findings, error)) return 1;
  for (const Finding& finding : findings) warnings += FormatFinding(finding);
  if (request.strict && CountErrors(findings) != 0)
    return Fail(error, setupDir, std::to_string(CountErrors(findings)) +
                                     " errors found (--strict builds nothing then)"),
           1;
  // When the setup folder has no setup.ini, the uninstaller is wanted.
  bool wantsUninstaller = true;
  // setup.ini is looked up at the folder's root without regard to case and read again from disk.
  const auto ini = std::find_if(items.begin(), items.end(), [](const SourceItem& i) {
    return !i.folder && EqualsNoCase(i.name, "setup.ini");
  });
  if (ini != items.end()) {
    std::vector<uint8_t> text;
    if (!ReadWhole(ini->path, text, error)) return 1;
    IniDocument document;
    document.Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    wantsUninstaller = WantsUninstaller(document);
  }

  // This is checked only after the check has run, so its findings are still printed.
  if (split && productDir.empty()) return Fail(error, output, "--split needs --product"), 1;
  // The split package's path, derived as the installer derives it from its own path.
  const fs::path splitPath = split ? Utf8Path(SplitPackagePath(Show(output))) : fs::path();

  std::vector<uint8_t> product;
  std::string uninstallerNote;
  if (!productDir.empty()) {
    // The match is exact and case-sensitive. With --split, the setup folder's own setup.pck stays
    // and no second one is made.
    const bool clash = std::any_of(items.begin(), items.end(), [](const SourceItem& i) {
      return i.name == "setup.pck";
    });
    if (clash && !split)
      return Fail(error, setupDir, "holds a setup.pck and --product makes another"), 1;
    std::vector<SourceItem> productItems;
    if (!CollectTree(productDir, times, productItems, error)) return 1;
    // Taken before AddUninstaller, so neither the uninstaller's times nor the list's change
    // setup.pck's times.
    const uint64_t newest = NewestWrite(productItems);
    if (!AddUninstaller(productItems, productDir, stub, request.uninstaller, times, wantsUninstaller,
                        uninstallerNote, error))
      return 1;
    if (!PackItemsInMemory(productItems, productDir, level, product, error)) return 1;
    if (split) {
      // The split package is written before the executable is assembled.
      if (!WriteWhole(splitPath, product, error)) return 1;
    } else {
      SourceItem pck;
      pck.name = "setup.pck";
      // Its files are compressed already. Raw, the installer reads it in place without a copy;
      // a tree of small files still packs well across files, and then stays smaller.
      pck.preferRaw = true;
      pck.size = product.size();
      pck.creationTime = pck.lastWriteTime = newest;
      pck.data = product;
      items.push_back(std::move(pck));
      std::sort(items.begin(), items.end(),
                [](const SourceItem& a, const SourceItem& b) { return a.name < b.name; });
    }
  }

  // The stub's size must fit the writer's 32-bit start offset and stay below the package limit.
  if (stubBytes.size() >= kPackageSizeLimit)
    return Fail(error, stub, "stub of 2 GiB or more"), 1;
  PackageWriter writer(static_cast<uint32_t>(stubBytes.size()), level);
  // The image starts as the stub's bytes; each entry's data and the directory are appended after
  // them.
  std::vector<uint8_t> image = std::move(stubBytes);
  Progress progress("kvpack: building", TotalBytes(items));
  for (const SourceItem& item : items) {
    if (item.folder) {
      writer.AddFolder(item.name, item.creationTime, item.lastWriteTime);
      continue;
    }
    std::vector<uint8_t> read;
    if (!item.path.empty() && !ReadWhole(item.path, read, error)) return 1;
    const std::vector<uint8_t>& bytes = item.path.empty() ? item.data : read;
    // preferRaw is passed only here, so only setup.pck can ask to be stored raw.
    if (!writer.AddFile(item.name, bytes, item.creationTime, item.lastWriteTime, image, item.preferRaw))
      return Fail(error, output, writer.Error()), 1;
    progress.Advance(bytes.size());
  }
  if (!writer.Finish(image)) return Fail(error, output, writer.Error()), 1;
  if (!WriteWhole(output, image, error)) return 1;
  // The uninstaller note is printed only when there was a product folder.
  if (!uninstallerNote.empty()) out += uninstallerNote + "\n";
  out += "built " + Show(output) + " (" + std::to_string(image.size()) + " bytes, " +
         std::to_string(writer.Entries().size()) + " entries)";
  if (split) out += " and " + Show(splitPath) + " (" + std::to_string(product.size()) + " bytes)";
  out += "\n";
  return 0;
}

// Returns 2 when the check cannot run, 1 when it finds errors, and 0 otherwise. Findings always go
// to out, and on errors the summary goes to error instead.
int CmdCheck(const fs::path& setupDir, const fs::path& productDir, bool split, std::string& out,
             std::string& error) {
  std::vector<Finding> findings;
  if (!CheckSetup({setupDir, productDir, split}, findings, error)) return 2;
  for (const Finding& finding : findings) out += FormatFinding(finding);
  const size_t errors = CountErrors(findings);
  // Every finding that is not an error counts as a warning.
  const size_t warnings = findings.size() - errors;
  if (errors != 0) {
    // The count picks the singular or plural: 1 gives "1 error", 2 gives "2 errors".
    error = Show(setupDir) + ": " + std::to_string(errors) + (errors == 1 ? " error" : " errors") +
            ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    return 1;
  }
  out += Show(setupDir) + ": no errors, " + std::to_string(warnings) +
         (warnings == 1 ? " warning\n" : " warnings\n");
  return 0;
}

}  // namespace kvpack
