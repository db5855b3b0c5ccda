#pragma once
// The package container: entries' stored data, then the directory (raw or one JC block), then a
// 16-byte trailer. Everything is found from the end of the file.
//
//   [ ...executable... ][ entry data ... ][ directory ][ dirSize | dirStored | dataStart | "Pack" ]
//                       ^ dataStart                                                    file end ^
//
// Directory: int32 count, then per entry: name (NUL-terminated, ANSI, backslashes), then eight
// uint32: kind, size, storedSize, offset, creation low/high, last-write low/high.
//
// One definition for the stub (reading) and kvpack and the tests (writing, core/package_writer.h).
// The reader trusts nothing: every length is compared with what is left of its buffer before it
// is used.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/jc.h"

struct PackageEntry {
  std::string name;
  uint32_t kind = 0;  // 0 folder, 1 file
  uint32_t size = 0;
  uint32_t storedSize = 0;
  uint32_t offset = 0;
  uint64_t creationTime = 0;   // FILETIME
  uint64_t lastWriteTime = 0;  // FILETIME
};

// Where a package lies in its file: a whole file, or a raw entry of an outer package (the product
// package inside an installer), read in place.
struct PackageRange {
  uint32_t offset = 0;
  uint32_t size = 0;  // 0: to the end of the file
};

constexpr uint32_t kPackageTrailerSize = 16;
constexpr uint32_t kPackageEntryFixedSize = 32;
constexpr uint32_t kPackageSignature = 0x6B636150;  // "Pack" read as little-endian
constexpr uint32_t kEntryFolder = 0;
constexpr uint32_t kEntryFile = 1;
// The reader takes lengths as signed 32-bit numbers: a package file and every file in it stay
// below 2 GiB.
constexpr uint64_t kPackageSizeLimit = 0x80000000u;
// A directory bigger than this is taken for a damaged one (about a million entries), so that a
// forged size cannot make the stub allocate without bound.
constexpr uint32_t kDirectorySizeLimit = 64u << 20;

struct PackageTrailer {
  uint32_t directorySize = 0;
  uint32_t directoryStoredSize = 0;
  uint32_t dataStart = 0;
};

// What the reader found: the trailer, where the directory starts, and the entries.
struct PackageDirectory {
  PackageTrailer trailer;
  uint32_t directoryStart = 0;  // position of the stored directory in the file
  uint32_t totalSize = 0;       // sum of the entries' sizes, modulo 2^32
  std::vector<PackageEntry> entries;
};


// Reads the last 16 bytes of a file of `fileSize` bytes and checks them against that size: the
// signature, the stored directory within the file, the data start not after the directory.
bool ParsePackageTrailer(std::span<const uint8_t> last16, uint64_t fileSize, PackageTrailer& out,
                         uint32_t* directoryStart);

// Turns the stored directory (raw, or one JC block) into its unpacked bytes.
bool DecodePackageDirectory(std::span<const uint8_t> stored, uint32_t directorySize,
                            std::vector<uint8_t>& directory);

// Parses unpacked directory bytes into entries. False (and an empty list) on a record running
// past the end, a name without its NUL or a count that cannot fit.
bool ParsePackageEntries(std::span<const uint8_t> directory, std::vector<PackageEntry>& entries,
                         uint32_t* totalSize);

// The entries' stored data fills the space between the data start and the directory exactly:
// entries follow each other without gaps, so a trailer whose data start moved is caught here
// instead of handing out bytes of the wrong place.
bool CheckEntriesFit(const std::vector<PackageEntry>& entries, uint32_t dataStart,
                     uint32_t directoryStart);

// Signed executables. A signing tool appends a certificate table after everything in the file, so
// after the package, aligns it to 8 bytes with zeros and names it in the PE security directory.
// The package then ends where the table starts, less those zeros; nothing else may follow it.
constexpr uint32_t kExecutableHeadSize = 4096;   // the PE headers lie within the first 4 KiB
constexpr uint32_t kCertificateAlignment = 8;

struct CertificateTable {
  uint32_t start = 0;  // file position
  uint32_t size = 0;   // 0: the file is not a signed PE image
};

// The certificate table named by the PE headers in `head` (the first bytes of a file).
CertificateTable FindCertificateTable(std::span<const uint8_t> head);

// Where the package of a file of `fileSize` bytes may end: the start of a certificate table that
// ends the file, otherwise the file's end. `head` is the file's first bytes (up to
// kExecutableHeadSize).
uint64_t PackageLimit(std::span<const uint8_t> head, uint64_t fileSize);

// The end of a package below a certificate table at `tableStart`: `beforeTable` holds the bytes
// just before the table (at most kCertificateAlignment - 1 are examined); the zeros at its end
// are the table's alignment. A package trailer ends in "Pack", never in a zero.
uint64_t PackageEndBeforeTable(std::span<const uint8_t> beforeTable, uint64_t tableStart);

// Where the package of a file held in memory ends: before a certificate table that ends the
// file, less the table's alignment zeros, otherwise at the file's end.
uint64_t PackageEnd(std::span<const uint8_t> file);

// The whole reader over a file held in memory (kvpack, tests, fuzzing); a signed file's package
// is found before its certificate table.
bool ReadPackageDirectory(std::span<const uint8_t> file, PackageDirectory& out);

// Position of each entry's stored data: data start plus the stored sizes of earlier entries
// (the directory's own offset field is not relied on).
std::vector<uint32_t> EntryDataPositions(const std::vector<PackageEntry>& entries,
                                         uint32_t dataStart);

// Unpacks one file entry's stored bytes into `out` (exactly `entry.size` bytes). A raw entry is
// copied; a JC block must decode to exactly the entry's size with a matching checksum.
bool DecodeEntryData(const PackageEntry& entry, std::span<const uint8_t> stored,
                     std::span<uint8_t> out);

// A name that stays below the extraction folder: not empty, not absolute, no drive or stream
// colon, no control characters, no component made only of dots and blanks other than "." (Windows
// would read "..", ". ." or "..." as a step upwards or drop the dots).
bool IsSafeEntryName(std::string_view name);

// Extension of an entry name: the text after the last "." when no "/" or "\" follows it.
std::string_view EntryExtension(std::string_view name);

// True when the no-copy list (extensions separated by "|") keeps a file with this name. The
// number of fields examined is the number of "|", or 1 for a non-empty list without one.
bool NoCopyListKeeps(std::string_view noCopyList, std::string_view name);

// The split product package that lies beside an installer: the installer's file name with its
// extension ".exe" (any case) replaced by ".pkj", or with ".pkj" appended when it has another
// extension or none. Only the end of the path is looked at: folders named like "my.exe.files"
// stay as they are, and the result never names the installer itself.
std::string SplitPackagePath(std::string_view installerPath);
