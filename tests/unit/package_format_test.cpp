/*
 * Exercises the installer package format: file data, then a directory of entry records, then a
 * trailer of four little-endian 32-bit words, placed either alone or after a stub executable. The
 * trailer words are the directory size, its stored size, the data start and the signature.
 * PackageWriter appends entries and Finish adds the directory and trailer; ReadPackageDirectory
 * reads them back. DecodeEntryData then restores each entry from the span that EntryDataPositions
 * gives it, counting stored sizes in order from the data start. Further tests cover a signed
 * program's certificate table after the package, the split package's name, entry name checks, the
 * no-copy extension list and UTF-8 to Windows-1252 mapping.
 */
#include "core/package_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/package_writer.h"
#include "pe_image.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Text that the codec shrinks well, so that entries and directories take the JC path.
std::vector<uint8_t> Compressible(size_t size) {
  std::vector<uint8_t> data(size);
  // The 16-byte phrase repeats, and every byte is raised by one for each 4 KiB passed, so byte
  // 4096 is 'k' + 1 and each 4 KiB run differs from the last.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>("kestravon setup "[i % 16] + (i / 4096));
  return data;
}

// Pseudo-random bytes that do not compress, so that entries are stored raw.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  for (auto& b : data) {
    // A linear congruential step; only the top byte of the state is kept as output.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return data;
}

// A package from its parts, laid out as the writer would: prefix, data, directory, trailer.
std::vector<uint8_t> Assemble(const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& data,
                              const std::vector<uint8_t>& storedDirectory, uint32_t directorySize,
                              uint32_t dataStart) {
  // The directory size is passed apart from the stored directory's length because a JC-packed
  // directory is shorter than its unpacked size; the damage cases use this to set the two apart.
  std::vector<uint8_t> file = prefix;
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), storedDirectory.begin(), storedDirectory.end());
  AppendLe32(file, directorySize);
  AppendLe32(file, static_cast<uint32_t>(storedDirectory.size()));
  AppendLe32(file, dataStart);
  AppendLe32(file, kPackageSignature);
  return file;
}

struct Sample {
  std::vector<uint8_t> file;
  std::vector<uint8_t> readme, tool;
};

// prefix, then: doc\ (folder), doc\readme.txt (compressible), doc\sub\empty.dat, tool.bin (noise)
Sample WriteSample(const std::vector<uint8_t>& prefix, bool compress) {
  Sample s;
  s.readme = Compressible(20000);
  s.tool = Noise(3000, 7);
  s.file = prefix;
  // The prefix length is the data start, and each AddFile appends its stored bytes to s.file right
  // after the prefix.
  PackageWriter writer(static_cast<uint32_t>(prefix.size()), PackLevel::Normal, compress);
  EXPECT_TRUE(writer.AddFolder("doc", 0x0000000100000002ull, 0x0000000300000004ull));
  EXPECT_TRUE(writer.AddFile("doc\\readme.txt", s.readme, 0x01D2C3B4A5968778ull,
                             0x01D9F0E1D2C3B4A5ull, s.file));
  // The empty file adds an entry with no data, so its stored size is 0.
  EXPECT_TRUE(writer.AddFile("doc\\sub\\empty.dat", {}, 5, 6, s.file));
  EXPECT_TRUE(writer.AddFile("tool.bin", s.tool, 7, 8, s.file));
  EXPECT_TRUE(writer.Finish(s.file)) << writer.Error();
  return s;
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& file, const PackageDirectory& dir,
                            size_t index) {
  const PackageEntry& e = dir.entries.at(index);
  const uint32_t position = EntryDataPositions(dir.entries, dir.trailer.dataStart)[index];
  // The decoder gets 8 spare bytes beyond the entry's size, and the result is then cut to that
  // size.
  std::vector<uint8_t> out(e.size + 8u);
  EXPECT_TRUE(DecodeEntryData(e, {file.data() + position, e.storedSize}, out)) << e.name;
  out.resize(e.size);
  return out;
}

TEST(PackageDirectory, WrittenPackageReadsBackEntryByEntry) {
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "raw");
    const Sample s = WriteSample({}, compress);
    PackageDirectory dir;
    ASSERT_TRUE(ReadPackageDirectory(s.file, dir));
    ASSERT_EQ(dir.entries.size(), 4u);
    EXPECT_EQ(dir.trailer.dataStart, 0u);
    // Only file data counts toward totalSize: 20000 + 3000 = 23000, with nothing from the folder
    // or the empty file.
    EXPECT_EQ(dir.totalSize, s.readme.size() + s.tool.size());

    const PackageEntry& folder = dir.entries[0];
    EXPECT_EQ(folder.name, "doc\\");  // folders end in a backslash
    EXPECT_EQ(folder.kind, kEntryFolder);
    EXPECT_EQ(folder.storedSize, 0u);
    EXPECT_EQ(folder.creationTime, 0x0000000100000002ull);
    EXPECT_EQ(folder.lastWriteTime, 0x0000000300000004ull);

    const PackageEntry& readme = dir.entries[1];
    EXPECT_EQ(readme.name, "doc\\readme.txt");
    EXPECT_EQ(readme.kind, kEntryFile);
    EXPECT_EQ(readme.size, s.readme.size());
    EXPECT_EQ(readme.creationTime, 0x01D2C3B4A5968778ull);
    EXPECT_EQ(readme.lastWriteTime, 0x01D9F0E1D2C3B4A5ull);
    if (compress) {
      EXPECT_LT(readme.storedSize, readme.size);
      // A packed entry is a JC header followed by a stream in 4-byte units.
      EXPECT_EQ((readme.storedSize - kJcHeaderSize) % 4, 0u);
    } else {
      EXPECT_EQ(readme.storedSize, readme.size);
    }
    EXPECT_EQ(dir.entries[2].size, 0u);
    EXPECT_EQ(dir.entries[2].storedSize, 0u);
    // Noise never shrinks: stored raw even when compressing.
    EXPECT_EQ(dir.entries[3].storedSize, s.tool.size());

    // The offset field repeats the sequence of stored sizes.
    const std::vector<uint32_t> positions = EntryDataPositions(dir.entries, 0);
    for (size_t i = 0; i < dir.entries.size(); ++i) EXPECT_EQ(dir.entries[i].offset, positions[i]);
    EXPECT_EQ(Unpack(s.file, dir, 1), s.readme);
    EXPECT_EQ(Unpack(s.file, dir, 3), s.tool);

    // Raw directory: stored size equals size; compressed: a smaller JC block.
    if (compress)
      EXPECT_LT(dir.trailer.directoryStoredSize, dir.trailer.directorySize);
    else
      EXPECT_EQ(dir.trailer.directoryStoredSize, dir.trailer.directorySize);
  }
}

TEST(PackageDirectory, ByteLayoutOfTwoRecords) {
  // a.txt (100 bytes raw) and the folder doc\: 4 + (6 + 32) + (5 + 32) = 79 bytes.
  std::vector<PackageEntry> entries(2);
  entries[0] = {"a.txt", kEntryFile, 100, 100, 0, 0x1122334455667788ull, 0x99AABBCCDDEEFF00ull};
  entries[1] = {"doc\\", kEntryFolder, 0, 0, 100, 1, 2};
  const std::vector<uint8_t> directory = SerializePackageDirectory(entries);
  // The record of a.txt fills bytes 4 to 41: its name with NUL at 4, kind at 10, size at 14, then
  // two more 4-byte fields, then the times from 26.
  ASSERT_EQ(directory.size(), 79u);
  EXPECT_EQ(LoadLe32(directory.data()), 2u);
  EXPECT_EQ(std::memcmp(directory.data() + 4, "a.txt", 6), 0);
  EXPECT_EQ(LoadLe32(directory.data() + 10), 1u);
  EXPECT_EQ(LoadLe32(directory.data() + 14), 100u);
  // Low half of the creation time first, then the high half.
  EXPECT_EQ(LoadLe32(directory.data() + 26), 0x55667788u);
  EXPECT_EQ(LoadLe32(directory.data() + 30), 0x11223344u);

  std::vector<PackageEntry> parsed;
  uint32_t total = 0;
  ASSERT_TRUE(ParsePackageEntries(directory, parsed, &total));
  ASSERT_EQ(parsed.size(), 2u);
  // The total counts only the file's 100 bytes; the folder's offset of 100 adds nothing.
  EXPECT_EQ(total, 100u);
  EXPECT_EQ(parsed[0].creationTime, 0x1122334455667788ull);
  EXPECT_EQ(parsed[0].lastWriteTime, 0x99AABBCCDDEEFF00ull);
  EXPECT_EQ(parsed[1].name, "doc\\");
  EXPECT_EQ(parsed[1].offset, 100u);
}

TEST(PackageDirectory, NamesAreTakenByteForByte) {
  std::vector<PackageEntry> entries(1);
  // Bytes above 0x7F pass through unchanged, with no code-page conversion in either direction.
  entries[0].name = "Programm\\\xC4nderungen\\\x80 und \xFC.txt";
  entries[0].kind = kEntryFile;
  std::vector<PackageEntry> parsed;
  ASSERT_TRUE(ParsePackageEntries(SerializePackageDirectory(entries), parsed, nullptr));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].name, entries[0].name);
}

TEST(PackageDirectory, CountZeroOrNegativeIsAnEmptyPackage) {
  // The count is read as signed, so -1 and INT32_MIN, like 0, give an empty package rather than a
  // huge one.
  for (int32_t count : {0, -1, INT32_MIN}) {
    std::vector<uint8_t> directory;
    AppendLe32(directory, static_cast<uint32_t>(count));
    const std::vector<uint8_t> file = Assemble({}, {}, directory, 4, 0);
    PackageDirectory dir;
    EXPECT_TRUE(ReadPackageDirectory(file, dir)) << count;
    EXPECT_TRUE(dir.entries.empty());
    EXPECT_EQ(dir.totalSize, 0u);
  }
}

TEST(PackageDirectory, AppendedPackageIsFoundAtAnyDataStart) {
  // Lengths of 1 and 3 leave the data start unaligned and too short to hold a false signature;
  // 4097 and 70001 end in "Pack".
  for (size_t length : {size_t{1}, size_t{3}, size_t{4097}, size_t{70001}}) {
    SCOPED_TRACE(length);
    // The executable may itself hold the signature; it is never read.
    std::vector<uint8_t> prefix = Noise(length, static_cast<uint32_t>(length));
    if (length >= 4) std::memcpy(prefix.data() + length - 4, "Pack", 4);
    const Sample s = WriteSample(prefix, true);
    PackageDirectory dir;
    ASSERT_TRUE(ReadPackageDirectory(s.file, dir));
    EXPECT_EQ(dir.trailer.dataStart, length);
    EXPECT_EQ(dir.entries[1].offset, length);
    EXPECT_EQ(Unpack(s.file, dir, 1), s.readme);
    EXPECT_EQ(Unpack(s.file, dir, 3), s.tool);
  }
}

// Each case changes one thing in a good raw package. Before every read the list is given three
// entries, so the test also proves that a refusal clears the list and the total.
TEST(PackageDirectory, DamagedPackagesAreRefusedWithAnEmptyList) {
  const Sample raw = WriteSample({}, false);
  PackageDirectory good;
  ASSERT_TRUE(ReadPackageDirectory(raw.file, good));
  const std::vector<uint8_t> directory = SerializePackageDirectory(good.entries);
  // The data runs up to the directory, which is followed by the trailer.
  const size_t dataSize = raw.file.size() - directory.size() - kPackageTrailerSize;
  const std::vector<uint8_t> data(raw.file.begin(), raw.file.begin() + dataSize);

  std::vector<uint8_t> packed;
  ASSERT_TRUE(PackBlock(directory, PackLevel::Normal, packed));
  ASSERT_LT(packed.size(), directory.size());

  auto withDirectory = [&](std::vector<uint8_t> dirBytes) {
    return Assemble({}, data, dirBytes, static_cast<uint32_t>(dirBytes.size()), 0);
  };
  // Field 0 is the directory size, 1 its stored size, 2 the data start and 3 the signature; the
  // value is written little-endian.
  auto patchTrailer = [&](size_t field, uint32_t value) {
    std::vector<uint8_t> file = raw.file;
    uint8_t* p = file.data() + file.size() - kPackageTrailerSize + field * 4;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
  };

  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
  };
  const Case cases[] = {
      {"record runs past the directory",
       [&] { return withDirectory({directory.begin(), directory.end() - 5}); }},
      {"name without its NUL",
       [&] {
         std::vector<uint8_t> d = directory;
         d.resize(d.size() - kPackageEntryFixedSize);  // last record cut after its name's NUL
         d.pop_back();                                 // ... and the NUL
         return withDirectory(d);
       }},
      {"count that cannot fit",
       [&] {
         std::vector<uint8_t> d = directory;
         // 0x7FFFFFFF is the largest positive count, far more records than the directory's bytes
         // could hold.
         d[0] = 0xFF, d[1] = 0xFF, d[2] = 0xFF, d[3] = 0x7F;
         return withDirectory(d);
       }},
      {"count one more than the records",
       [&] {
         std::vector<uint8_t> d = directory;
         // The count of four becomes five while only four records follow.
         d[0] += 1;
         return withDirectory(d);
       }},
      {"stored sizes run past the directory start",
       [&] {
         std::vector<PackageEntry> e = good.entries;
         // The size is raised too, so the raw record stays consistent and only its data runs one
         // byte into the directory.
         e[3].storedSize += 1;
         e[3].size += 1;
         return withDirectory(SerializePackageDirectory(e));
       }},
      {"stored sizes wrap around 2^32",
       [&] {
         std::vector<PackageEntry> e = good.entries;
         // A 32-bit running sum of stored sizes wraps here: entry 1 would start at 0xFFFFFFFF and
         // entry 2 at 0xFFFFFFFF + 20000, which wraps to 19999.
         e[0].storedSize = 0xFFFFFFFFu;
         e[2].storedSize = 2;
         return withDirectory(SerializePackageDirectory(e));
       }},
      {"JC directory with a damaged checksum",
       [&] {
         std::vector<uint8_t> p = packed;
         // The trailer gives the right unpacked size, so the one flipped bit in byte 7 of the
         // block is the only damage.
         p[7] ^= 0x40;
         return Assemble({}, data, p, static_cast<uint32_t>(directory.size()), 0);
       }},
      {"JC directory whose stream is cut",
       [&] {
         // Only the JC header and the first 4 bytes of the stream are kept.
         std::vector<uint8_t> p(packed.begin(), packed.begin() + kJcHeaderSize + 4);
         return Assemble({}, data, p, static_cast<uint32_t>(directory.size()), 0);
       }},
      {"JC directory of another size than the trailer says",
       [&] { return Assemble({}, data, packed, static_cast<uint32_t>(directory.size() + 1), 0); }},
      {"no signature", [&] { return patchTrailer(3, 0x6B636170); }},
      {"directory stored size past the file start", [&] { return patchTrailer(1, 0x7FFFFFF0); }},
      {"data start after the directory", [&] { return patchTrailer(2, static_cast<uint32_t>(dataSize + 1)); }},
      // Entries are read in sequence from the data start: an earlier start would hand out bytes
      // of the wrong place as the entries' data.
      {"data start before the data", [&] {
         // "a stub!" is 7 bytes, so the data really starts at 7. f.size() - 8 is the low byte of
         // the data-start field, and setting it to 6 starts the entries one byte early.
         std::vector<uint8_t> f = Assemble(Bytes("a stub!"), data, directory,
                                           static_cast<uint32_t>(directory.size()), 7);
         f[f.size() - 8] = 6;
         return f;
       }},
      {"directory too short for its count", [&] {
         // A directory size of 3 cannot hold even the 4-byte count.
         std::vector<uint8_t> f = patchTrailer(0, 3);
         return f;
       }},
      {"directory size beyond any real package", [&] { return patchTrailer(0, 0xFFFFFFF0u); }},
      {"shorter than a trailer", [&] { return std::vector<uint8_t>{'P', 'a', 'c', 'k'}; }},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = c.make();
    PackageDirectory dir;
    dir.entries.resize(3);  // a previous package's list must not survive
    EXPECT_FALSE(ReadPackageDirectory(file, dir)) << c.what;
    EXPECT_TRUE(dir.entries.empty()) << c.what;
    EXPECT_EQ(dir.totalSize, 0u) << c.what;
  }
}

TEST(SignedExecutable, PackageIsFoundBeforeTheCertificateTable) {
  // The package is written as a JC package after an unsigned PE32 or PE32+ stub, and a 1488-byte
  // certificate table is then appended.
  for (bool pe32Plus : {false, true}) {
    // Every length of stub and package, so that the table's alignment takes 0 to 7 zeros.
    for (size_t stubSize : {size_t{4096}, size_t{4099}, size_t{4101}, size_t{4103}}) {
      SCOPED_TRACE(testing::Message() << (pe32Plus ? "PE32+ " : "PE32 ") << stubSize);
      Sample s = WriteSample(pe_image::Unsigned(stubSize, pe32Plus), true);
      const std::vector<uint8_t> unsignedFile = s.file;
      pe_image::AppendCertificateTable(s.file, 1488, pe32Plus);
      const CertificateTable table = FindCertificateTable(s.file);
      EXPECT_EQ(table.size, 1488u);
      // The table starts on a multiple of 8, so zeros may sit between the package's end and the
      // table.
      EXPECT_EQ(table.start % 8, 0u);
      // The package is sought only below the table's start.
      EXPECT_EQ(PackageLimit(s.file, s.file.size()), table.start);
      PackageDirectory dir;
      ASSERT_TRUE(ReadPackageDirectory(s.file, dir));
      EXPECT_EQ(dir.trailer.dataStart, stubSize);
      EXPECT_EQ(Unpack(s.file, dir, 1), s.readme);
      EXPECT_EQ(Unpack(s.file, dir, 3), s.tool);

      // Anything after the table, or other than zeros between package and table: not a package.
      std::vector<uint8_t> followed = s.file;
      // A byte after the table means the table no longer ends the file, so the package is not
      // found.
      followed.push_back('x');
      EXPECT_FALSE(ReadPackageDirectory(followed, dir));
      // Here the extra byte sits between the package and the table, where only alignment zeros may
      // be.
      std::vector<uint8_t> inserted = unsignedFile;
      inserted.push_back('x');
      pe_image::AppendCertificateTable(inserted, 1488, pe32Plus);
      EXPECT_FALSE(ReadPackageDirectory(inserted, dir));
    }
  }
}

TEST(SignedExecutable, OnlyATableThatEndsTheFileCounts) {
  const std::vector<uint8_t> plain = pe_image::Unsigned(1024);
  // With no table, PackageLimit gives back the file size it was handed.
  EXPECT_EQ(FindCertificateTable(plain).size, 0u);
  EXPECT_EQ(PackageLimit(plain, 5000), 5000u);

  struct Case {
    const char* what;
    uint32_t start, size;
    uint64_t fileSize;
    uint64_t limit;
  } cases[] = {
      {"table ending the file", 4000, 1000, 5000, 4000},
      // A standalone package that begins with a signed program stored raw: the program's table
      // lies inside the package, which still ends at the file's end.
      {"table inside the file", 2000, 1000, 5000, 5000},
      {"table past the file", 4000, 2000, 5000, 5000},
      {"table size wrapping 2^32", 4000, 0xFFFFFFFFu, 5000, 5000},
      {"empty table", 5000, 0, 5000, 5000},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = plain;
    pe_image::SetSecurityDirectory(image, c.start, c.size);
    EXPECT_EQ(PackageLimit(image, c.fileSize), c.limit) << c.what;
  }

  // Headers that do not lead to a security directory: no table.
  struct Broken {
    const char* what;
    size_t at;
    uint8_t value;
  } broken[] = {
      {"no MZ", 0, 'X'},
      {"no PE signature", pe_image::kPeOffset + 1, 'X'},
      {"unknown optional header", pe_image::kPeOffset + 24, 0x07},
      {"four data directories", pe_image::kPeOffset + 24 + 92, 4},
      {"optional header too short", pe_image::kPeOffset + 4 + 16, 96},
      {"PE header beyond the head", 0x3D, 0x40},
  };
  for (const Broken& b : broken) {
    std::vector<uint8_t> image = plain;
    pe_image::SetSecurityDirectory(image, 4000, 1000);
    image[b.at] = b.value;
    EXPECT_EQ(FindCertificateTable(image).size, 0u) << b.what;
    EXPECT_EQ(PackageLimit(image, 5000), 5000u) << b.what;
  }
  // 0x3F bytes end one short of the 4-byte PE header offset at 0x3C.
  EXPECT_EQ(FindCertificateTable(std::span<const uint8_t>(plain).first(0x3F)).size, 0u);
}

TEST(SignedExecutable, AlignmentZerosBelongToTheTable) {
  const std::vector<uint8_t> ends = {'a', 'c', 'k', 0, 0, 0};  // "...Pack" then three zeros
  // PackageEndBeforeTable takes the bytes just before a table start of 1000 and drops their
  // trailing zeros as alignment: three zeros give 997.
  EXPECT_EQ(PackageEndBeforeTable(ends, 1000), 997u);
  EXPECT_EQ(PackageEndBeforeTable(Bytes("ck"), 1000), 1000u);
  EXPECT_EQ(PackageEndBeforeTable({}, 1000), 1000u);
  // At most seven: an alignment to 8 bytes never needs more.
  const std::vector<uint8_t> zeros(12, 0);
  // Twelve zeros drop only seven: 1000 - 7 = 993.
  EXPECT_EQ(PackageEndBeforeTable(zeros, 1000), 993u);
}

// A final ".exe" of any case, in the file name only, is replaced by ".pkj". Any other name,
// "setup.com" included, gets ".pkj" appended, and dots in folder names are ignored.
TEST(SplitPackage, NameReplacesTheInstallersExtension) {
  struct Case {
    const char* installer;
    const char* expected;
  } cases[] = {
      {"D:\\dist\\setup.exe", "D:\\dist\\setup.pkj"},
      {"D:\\dist\\SETUP.EXE", "D:\\dist\\SETUP.pkj"},
      {"D:\\dist\\Setup.Exe", "D:\\dist\\Setup.pkj"},
      {"D:\\my.exe.files\\setup.exe", "D:\\my.exe.files\\setup.pkj"},
      {"D:\\dist\\setup.exe.exe", "D:\\dist\\setup.exe.pkj"},
      {"D:\\dist\\setup", "D:\\dist\\setup.pkj"},
      {"D:\\dist\\setup.com", "D:\\dist\\setup.com.pkj"},
      {"D:\\dist.exe\\setup", "D:\\dist.exe\\setup.pkj"},
      {"dist/Setup.EXE", "dist/Setup.pkj"},
      {"setup.exe", "setup.pkj"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitPackagePath(c.installer), c.expected) << c.installer;
    EXPECT_NE(SplitPackagePath(c.installer), c.installer) << "never the installer itself";
  }
}

TEST(PackageEntryData, DamagedBlocksAreRefused) {
  const std::vector<uint8_t> text = Compressible(5000);
  std::vector<uint8_t> block;
  ASSERT_TRUE(PackBlock(text, PackLevel::Max, block));
  PackageEntry entry{"a.txt", kEntryFile, static_cast<uint32_t>(text.size()),
                     static_cast<uint32_t>(block.size()), 0, 0, 0};
  std::vector<uint8_t> out(text.size() + 8);
  // The stored size is below the entry's size, so the bytes are decoded as a JC block.
  ASSERT_TRUE(DecodeEntryData(entry, block, out));
  EXPECT_TRUE(std::equal(text.begin(), text.end(), out.begin()));

  std::vector<uint8_t> flipped = block;
  flipped[block.size() / 2] ^= 0x10;
  EXPECT_FALSE(DecodeEntryData(entry, flipped, out)) << "bitstream damaged";
  PackageEntry longer = entry;
  longer.size += 1;
  std::vector<uint8_t> out2(longer.size + 8);
  // The block's content is right, but the entry claims one byte more than the block holds.
  EXPECT_FALSE(DecodeEntryData(longer, block, out2)) << "entry size differs from the block's";
  PackageEntry tiny = entry;
  tiny.storedSize = 6;
  EXPECT_FALSE(DecodeEntryData(tiny, {block.data(), 6}, out)) << "shorter than a block header";
  EXPECT_FALSE(DecodeEntryData(entry, {block.data(), block.size() - 1}, out)) << "cut short";

  // When the stored size equals the size, the bytes are copied as they are.
  PackageEntry rawEntry{"r", kEntryFile, 4, 4, 0, 0, 0};
  std::vector<uint8_t> rawOut(4);
  ASSERT_TRUE(DecodeEntryData(rawEntry, Bytes("abcd"), rawOut));
  EXPECT_EQ(rawOut, Bytes("abcd"));
}

TEST(PackageWriter, RefusesAPackageReachingTwoGibibytes) {
  std::vector<uint8_t> out;
  // Data starts at 0x7FFFFF00. The first 0x80 bytes end at 0x7FFFFF80; the next 0x100 would end at
  // 0x80000080, past 2 GiB (0x80000000).
  PackageWriter nearLimit(0x7FFFFF00u, PackLevel::Fast, false);
  EXPECT_TRUE(nearLimit.AddFile("small", Noise(0x80, 1), 0, 0, out));
  EXPECT_FALSE(nearLimit.AddFile("big", Noise(0x100, 2), 0, 0, out));
  EXPECT_NE(nearLimit.Error().find("2 GiB"), std::string::npos);
  EXPECT_FALSE(nearLimit.Finish(out)) << "a failed writer writes no directory";

  // Even with no entries, Finish adds a 4-byte count and the 16-byte trailer: 0x7FFFFFF0 + 20 =
  // 0x80000004, over the limit.
  PackageWriter trailerOver(0x7FFFFFF0u, PackLevel::Fast, false);
  std::vector<uint8_t> out2;
  EXPECT_FALSE(trailerOver.Finish(out2)) << "the directory and trailer would pass the limit";
}

// An entry that prefers raw storage is packed only when that saves a sixteenth or more.
TEST(PackageWriter, PreferRawPacksOnlyWhenThatPays) {
  std::vector<uint8_t> mostlyNoise = Noise(4000, 5);
  // The whole is 4200 bytes, and a sixteenth of that is 262.5, more than the 200 repeated bytes
  // can save.
  mostlyNoise.insert(mostlyNoise.end(), 200, 'a');  // packing saves under a sixteenth
  const std::vector<uint8_t> text(4000, 'a');
  struct Case {
    const std::vector<uint8_t>& data;
    bool preferRaw;
    bool packed;
  };
  for (const Case& c : {Case{mostlyNoise, false, true}, Case{mostlyNoise, true, false},
                        Case{text, true, true}}) {
    std::vector<uint8_t> out;
    // The writer is made without the compress argument, and the entries below are still packed
    // whenever the rule allows it.
    PackageWriter writer(0, PackLevel::Normal);
    ASSERT_TRUE(writer.AddFile("f", c.data, 0, 0, out, c.preferRaw));
    const PackageEntry& entry = writer.Entries().back();
    EXPECT_EQ(entry.storedSize < entry.size, c.packed) << c.data.size() << " " << c.preferRaw;
  }
}

TEST(PackageWriter, SameInputGivesTheSameBytes) {
  // Two writes of the same input must match byte for byte, so the output can depend on nothing but
  // its input.
  EXPECT_EQ(WriteSample(Bytes("MZ"), true).file, WriteSample(Bytes("MZ"), true).file);
}

// Names are accepted only when relative with ordinary parts. Both slashes separate parts, and ".."
// only counts as a whole part, so "..a" and "b..txt" pass. Any part that is only dots and blanks,
// a drive, a leading separator, a colon, a control byte or a server path is refused.
TEST(EntryNames, OnlyNamesBelowTheTargetAreSafe) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"readme.txt", true},        {"doc\\sub\\file.txt", true}, {"doc\\", true},
      {"a/b.txt", true},           {".\\a.txt", true},           {"..a\\b..txt", true},
      {"", false},                 {"\\Windows\\x.dll", false},  {"/etc/passwd", false},
      {"C:\\x.txt", false},        {"c:x.txt", false},           {"a\\..\\..\\x", false},
      {"..", false},               {"a/../b", false},            {"a\\...\\b", false},
      {"a\\. .\\b", false},        {"file.txt:stream", false},   {"a\\\x01.txt", false},
      {"\\\\server\\share\\x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

// Like the language list, the extensions are read only up to the last "|", and a list with a
// single "|" counts only its first field. The extension follows the last dot of the final name
// part and is compared with case.
TEST(EntryNames, NoCopyListComparesExtensionsExactly) {
  struct Case {
    const char* list;
    const char* name;
    bool keeps;
  } cases[] = {
      {"", "uninstall.dat", false},
      {"dat|ini|", "uninstall.dat", true},
      {"dat|ini|", "app.ini", true},
      {"dat|ini|", "app.exe", false},
      {"dat|ini", "app.ini", false},  // one separator: only the first field counts
      {"dat|ini", "x.dat", true},
      {"dat", "x.dat", true},
      {"DAT|", "x.dat", false},  // case-sensitive
      {"dat|", "tools.dat\\readme", false},  // the dot lies in a folder part
      {"dat|", "sub\\x.dat", true},
      {"|", "noext", true},  // an empty field matches a name without extension
  };
  for (const Case& c : cases)
    EXPECT_EQ(NoCopyListKeeps(c.list, c.name), c.keeps) << c.list << " / " << c.name;
  EXPECT_EQ(EntryExtension("tools.old\\readme"), "");
  EXPECT_EQ(EntryExtension("a\\b.tar.gz"), "gz");
  EXPECT_EQ(EntryExtension("a/b."), "");
}

// Each mapped name must also map back unchanged through Windows1252ToUtf8. Code points outside
// Windows-1252, controls, overlong or cut sequences and four-byte forms are all refused.
TEST(EntryNames, Utf8NamesMapToWindows1252OrAreRefused) {
  struct Case {
    const char* utf8;
    const char* cp1252;  // nullptr: refused
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xC3\xA9t\xC3\xA9.txt", "\xE9t\xE9.txt"},  // été
      {"\xE2\x82\xAC", "\x80"},                     // euro sign
      {"\xC5\xB8", "\x9F"},                         // Y with diaeresis
      {"\xC3\xBF", "\xFF"},
      {"\xC5\x82", nullptr},          // l with stroke: not in the code page
      {"\xC2\x81", nullptr},          // a C1 control
      {"\xE6\x97\xA5", nullptr},      // CJK
      {"\xC0\xAF", nullptr},          // overlong "/"
      {"\xC3", nullptr},              // cut short
      {"\xF0\x9F\x98\x80", nullptr},  // emoji
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Utf8ToWindows1252(c.utf8, out), c.cp1252 != nullptr) << c.utf8;
    if (c.cp1252) {
      EXPECT_EQ(out, c.cp1252);
      EXPECT_EQ(Windows1252ToUtf8(out), c.utf8);
    }
  }
}

}  // namespace
