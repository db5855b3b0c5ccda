// Opening and extracting packages on a real (Wine) file system.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "package/package.h"
#include "package_fixture.h"
#include "platform/run_state.h"
#include "win32_helpers.h"

namespace {

constexpr uint64_t kTime1 = 0x01D5A1B2C3D4E5F6ull;  // 2019, odd 100-ns digits on purpose
constexpr uint64_t kTime2 = 0x01D9010203040506ull;
// A third time, set on files that exist before extraction, so any rewrite would change their last
// write time.
constexpr uint64_t kOldTime = 0x01C0000000000000ull;

// Counts progress callbacks from OpenPackage's callback; reset in SetUp and before each pass of a
// loop.
int g_progressCalls = 0;
void CountProgress() { ++g_progressCalls; }

class Extraction : public ::testing::Test {
 protected:
  void SetUp() override {
    // The target is a subfolder that does not exist yet, so extraction must create it unless a
    // test makes it first.
    target_ = folder_ + "target\\";
    g_progressCalls = 0;
  }

  // Writes the package, opens it and extracts it into the target folder.
  bool Extract(const std::vector<FixtureEntry>& entries, const std::string& noCopy = {},
               bool compress = true) {
    // Tests read g_package's counters and totalSize after this returns, so they outlast
    // ClosePackage; EXPECT rather than ASSERT lets extraction and closing still run after a failed
    // step.
    const std::string package = folder_ + "test.pkg";
    EXPECT_TRUE(WritePackage(package, entries, "MZ-stub", compress));
    EXPECT_TRUE(OpenPackage(package, CountProgress));
    const bool result = ExtractPackage(target_, noCopy);
    ClosePackage();
    return result;
  }

  TempFolder temp_{"extract"};
  const std::string folder_ = temp_.path();
  std::string target_;
};

TEST_F(Extraction, WritesFoldersAndFilesWithTheirExactTimes) {
  const std::string readme = CompressibleText(30000);
  const std::string binary = NoiseBytes(5000, 3);
  // A folder entry, a file whose three parent folders are not listed, an empty file and a last
  // entry with times a few 100-ns units apart, each with different creation and write times.
  const std::vector<FixtureEntry> entries = {
      {"docs\\", kEntryFolder, "", kTime1, kTime2},
      {"docs\\readme.txt", kEntryFile, readme, kTime1, kTime2},
      {"bin\\deep\\er\\tool.dll", kEntryFile, binary, kTime2, kTime1},  // folders made on the way
      {"empty.txt", kEntryFile, "", kTime2, kTime2 + 1},
      {"last.txt", kEntryFile, "end", kTime1 + 7, kTime1 + 9},
  };
  // Creation times are compared only where the file system keeps them; last write times are always
  // compared.
  const bool creationKept = FileSystemKeepsCreationTimes(folder_);
  if (!creationKept) std::printf("note: this file system does not keep creation times\n");
  // Compressed and raw storage must give identical bytes and times.
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compressed" : "raw");
    g_progressCalls = 0;
    ASSERT_TRUE(Extract(entries, {}, compress));
    EXPECT_EQ(ReadFileText(target_ + "docs\\readme.txt"), readme);
    EXPECT_EQ(ReadFileText(target_ + "bin\\deep\\er\\tool.dll"), binary);
    EXPECT_TRUE(FileExists(target_ + "empty.txt"));
    EXPECT_EQ(ReadFileText(target_ + "empty.txt"), "");
    EXPECT_EQ(ReadFileText(target_ + "last.txt"), "end");
    for (const FixtureEntry& e : entries) {
      if (e.kind != kEntryFile) continue;
      if (creationKept) EXPECT_EQ(CreationTimeOf(target_ + e.name), e.creationTime) << e.name;
      EXPECT_EQ(LastWriteTimeOf(target_ + e.name), e.lastWriteTime) << e.name;
    }
    // Progress after each non-empty file only.
    EXPECT_EQ(g_progressCalls, 3);
  }
  // The sum of the file entries' sizes; the empty file adds nothing and the folder entry has no
  // data.
  EXPECT_EQ(g_package.totalSize, readme.size() + binary.size() + 3);
}

TEST_F(Extraction, NoCopyListKeepsExistingFilesAndReadsOn) {
  // Made beforehand so files can exist before extraction runs.
  CreateDirectoryA(target_.c_str(), nullptr);
  ASSERT_TRUE(WriteFileText(target_ + "uninstall.dat", "old record"));
  ASSERT_TRUE(SetTimes(target_ + "uninstall.dat", kOldTime, kOldTime));
  ASSERT_TRUE(WriteFileText(target_ + "app.ini", "old settings"));
  ASSERT_TRUE(WriteFileText(target_ + "upper.DAT", "old upper"));
  const std::string next = CompressibleText(8000, 5);
  const std::vector<FixtureEntry> entries = {
      {"app.ini", kEntryFile, "", kTime1, kTime1},  // empty entry: the kept file is not truncated
      {"uninstall.dat", kEntryFile, CompressibleText(4000, 1), kTime1, kTime1},
      {"next.txt", kEntryFile, next, kTime1, kTime2},
      {"fresh.dat", kEntryFile, "new", kTime1, kTime1},  // not there yet: written
      {"upper.DAT", kEntryFile, "new upper", kTime1, kTime1},  // the list is case-sensitive
  };
  // The no-copy list holds extensions, each closed by '|'; "dat" does not match "upper.DAT", so
  // matching keeps case.
  EXPECT_FALSE(Extract(entries, "dat|ini|")) << "kept files count as not written";
  EXPECT_EQ(g_package.damagedEntries + g_package.unwrittenFiles, 0u) << "but not as failures";
  EXPECT_EQ(ReadFileText(target_ + "uninstall.dat"), "old record");
  EXPECT_EQ(LastWriteTimeOf(target_ + "uninstall.dat"), kOldTime);
  EXPECT_EQ(ReadFileText(target_ + "app.ini"), "old settings");
  EXPECT_EQ(ReadFileText(target_ + "next.txt"), next) << "the entry after a kept one";
  EXPECT_EQ(ReadFileText(target_ + "fresh.dat"), "new");
  EXPECT_EQ(ReadFileText(target_ + "upper.DAT"), "new upper");
  // Three files moved the progress: next.txt, fresh.dat and upper.DAT; app.ini and uninstall.dat
  // were kept.
  EXPECT_EQ(g_progressCalls, 3) << "kept files do not move the progress";

  // Without a trailing separator only the first field counts: ini files are replaced.
  EXPECT_FALSE(Extract(entries, "dat|ini"));
  // app.ini is now replaced by its empty entry, so it exists with no content.
  EXPECT_TRUE(FileExists(target_ + "app.ini"));
  EXPECT_EQ(ReadFileText(target_ + "app.ini"), "");
  EXPECT_EQ(ReadFileText(target_ + "uninstall.dat"), "old record");

  // An empty list writes everything.
  EXPECT_TRUE(Extract(entries, ""));
  // With nothing kept, uninstall.dat receives the package's data and the call reports success.
  EXPECT_EQ(ReadFileText(target_ + "uninstall.dat"), entries[1].data);
}

TEST_F(Extraction, RefusesNamesOutsideTheTargetAndGoesOn) {
  // Six names lead out of the target: parent steps, parent steps after a subfolder, a folder
  // entry, a rooted name, an absolute path and an empty file; good.txt comes after all of them.
  const std::vector<FixtureEntry> entries = {
      {"..\\escaped.txt", kEntryFile, "bad", kTime1, kTime1},
      {"sub\\..\\..\\escaped2.txt", kEntryFile, CompressibleText(3000), kTime1, kTime1},
      {"..\\escapedfolder\\", kEntryFolder, "", kTime1, kTime1},
      {"\\rooted.txt", kEntryFile, "bad", kTime1, kTime1},
      {folder_ + "absolute.txt", kEntryFile, "bad", kTime1, kTime1},
      {"..\\empty.txt", kEntryFile, "", kTime1, kTime1},
      {"good.txt", kEntryFile, "good", kTime1, kTime1},
  };
  EXPECT_FALSE(Extract(entries));
  EXPECT_EQ(g_package.damagedEntries, 6u) << "the package's fault";
  EXPECT_EQ(g_package.unwrittenFiles, 0u);
  // Checked in folder_, the target's parent, where the parent steps would have led.
  EXPECT_EQ(GetFileAttributesA((folder_ + "escaped.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((folder_ + "escaped2.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((folder_ + "escapedfolder").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((folder_ + "absolute.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((folder_ + "empty.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileText(target_ + "good.txt"), "good");
}

TEST_F(Extraction, DamagedBlockLeavesTheExistingFileUntouched) {
  CreateDirectoryA(target_.c_str(), nullptr);
  ASSERT_TRUE(WriteFileText(target_ + "data.txt", "the good old data"));
  ASSERT_TRUE(SetTimes(target_ + "data.txt", kOldTime, kOldTime));
  const std::string text = CompressibleText(20000, 9);
  // The "MZ" stub is two bytes, so the first entry's stored data starts at offset 2; with a
  // storedSize of 1000 the byte at offset 502 would be flipped.
  std::vector<uint8_t> bytes = BuildPackage(
      {{"data.txt", kEntryFile, text, kTime1, kTime1}, {"after.txt", kEntryFile, "after", kTime1, kTime1}},
      "MZ");
  PackageDirectory dir;
  ASSERT_TRUE(ReadPackageDirectory(bytes, dir));
  ASSERT_LT(dir.entries[0].storedSize, dir.entries[0].size) << "stored as a JC block";
  bytes[2 + dir.entries[0].storedSize / 2] ^= 0x24;  // inside the block's bitstream
  const std::string package = folder_ + "damaged.pkg";
  ASSERT_TRUE(WriteFileText(package, std::string(bytes.begin(), bytes.end())));

  // No progress callback is passed; extraction runs without one.
  ASSERT_TRUE(OpenPackage(package, nullptr));
  EXPECT_FALSE(ExtractPackage(target_, ""));
  ClosePackage();
  EXPECT_EQ(g_package.damagedEntries, 1u);
  EXPECT_EQ(g_package.unwrittenFiles, 0u);
  // Content and time of the existing file stay as they were, so the damaged block was detected
  // before the file was replaced.
  EXPECT_EQ(ReadFileText(target_ + "data.txt"), "the good old data");
  EXPECT_EQ(LastWriteTimeOf(target_ + "data.txt"), kOldTime);
  // The entry after the damaged one is still extracted.
  EXPECT_EQ(ReadFileText(target_ + "after.txt"), "after");
}

TEST_F(Extraction, EntryOfTwoGibibytesIsRefused) {
  // Written by hand: no writer makes such an entry. No stored data, so the directory fits.
  std::vector<PackageEntry> entries(2);
  // 0x80000000 bytes is two gibibytes with no stored data; small.txt's two stored bytes are the
  // "ok" at the start of the file.
  entries[0] = {"huge.bin", kEntryFile, 0x80000000u, 0, 0, kTime1, kTime1};
  entries[1] = {"small.txt", kEntryFile, 2, 2, 0, kTime1, kTime1};
  std::vector<uint8_t> bytes = {'o', 'k'};
  const std::vector<uint8_t> directory = SerializePackageDirectory(entries);
  bytes.insert(bytes.end(), directory.begin(), directory.end());
  // Four little-endian 32-bit words follow the directory, the first being its size and the last
  // the signature.
  for (uint32_t v : {static_cast<uint32_t>(directory.size()), static_cast<uint32_t>(directory.size()),
                     0u, kPackageSignature})
    AppendLe32(bytes, v);
  const std::string package = folder_ + "huge.pkg";
  ASSERT_TRUE(WriteFileText(package, std::string(bytes.begin(), bytes.end())));
  ASSERT_TRUE(OpenPackage(package, nullptr));
  EXPECT_FALSE(ExtractPackage(target_, ""));
  ClosePackage();
  // The huge entry is skipped and extraction goes on to small.txt.
  EXPECT_EQ(GetFileAttributesA((target_ + "huge.bin").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileText(target_ + "small.txt"), "ok");
}

TEST_F(Extraction, OpenPackageRefusesWhatIsNoPackage) {
  const std::string good = folder_ + "good.pkg";
  ASSERT_TRUE(WritePackage(good, {{"a.txt", kEntryFile, "a", kTime1, kTime1}}));
  ASSERT_TRUE(WriteFileText(folder_ + "empty.pkg", ""));
  ASSERT_TRUE(WriteFileText(folder_ + "plain.txt", CompressibleText(1000)));
  std::vector<uint8_t> damaged = BuildPackage({{"a.txt", kEntryFile, "a", kTime1, kTime1}});
  damaged[damaged.size() - kPackageTrailerSize] += 1;  // directory size one more than written
  ASSERT_TRUE(
      WriteFileText(folder_ + "damaged.pkg", std::string(damaged.begin(), damaged.end())));

  // A missing file, an empty file, plain text, a wrong directory size and a folder path.
  for (const std::string& path : {folder_ + "missing.pkg", folder_ + "empty.pkg",
                                  folder_ + "plain.txt", folder_ + "damaged.pkg", folder_}) {
    // The good package is opened first each time, so a failed open is shown to drop the earlier
    // list and total.
    ASSERT_TRUE(OpenPackage(good, nullptr));
    ASSERT_EQ(g_package.entries.size(), 1u);
    EXPECT_FALSE(OpenPackage(path, nullptr)) << path;
    EXPECT_TRUE(g_package.entries.empty()) << path << ": the earlier list is gone";
    EXPECT_EQ(g_package.totalSize, 0u);
    // Extracting an empty list writes nothing and is no failure.
    EXPECT_TRUE(ExtractPackage(target_, ""));
    ClosePackage();
  }
  // a.txt never appears, since each extraction ran on the emptied list.
  EXPECT_EQ(GetFileAttributesA((target_ + "a.txt").c_str()), INVALID_FILE_ATTRIBUTES);

  // A package that disappears between opening and extraction fails its entries.
  ASSERT_TRUE(OpenPackage(good, nullptr));
  ASSERT_TRUE(DeleteFileA(good.c_str()));
  EXPECT_FALSE(ExtractPackage(target_, ""));
  ClosePackage();
  // The single entry counts as damaged, not as an unwritten file.
  EXPECT_EQ(g_package.damagedEntries, 1u);
}

TEST_F(Extraction, FilesThatCannotBeWrittenAreCountedApartFromDamage) {
  // A folder where a file should go, and a file held open without sharing.
  CreateDirectoryA(target_.c_str(), nullptr);
  // A folder with the file's name keeps the file from being created.
  CreateDirectoryA((target_ + "taken.txt").c_str(), nullptr);
  ASSERT_TRUE(WriteFileText(target_ + "locked.txt", "locked"));
  // Share mode 0 refuses every other open of locked.txt until the handle is closed.
  HANDLE held = CreateFileA((target_ + "locked.txt").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Extract({{"taken.txt", kEntryFile, "new", kTime1, kTime1},
                        {"locked.txt", kEntryFile, CompressibleText(5000), kTime1, kTime1},
                        {"fine.txt", kEntryFile, "fine", kTime1, kTime1}}));
  CloseHandle(held);
  // Both blocked files count as unwritten and none as damaged; fine.txt is still written.
  EXPECT_EQ(g_package.unwrittenFiles, 2u);
  EXPECT_EQ(g_package.damagedEntries, 0u);
  EXPECT_EQ(ReadFileText(target_ + "locked.txt"), "locked");
  EXPECT_EQ(ReadFileText(target_ + "fine.txt"), "fine");
}

TEST(ProductPackage, PathFollowsTheSplitRule) {
  struct Case {
    const char* installer;
    bool split;
    const char* expected;
  } cases[] = {
      {"D:\\dist\\setup.exe", false, "C:\\tmp\\{G}\\setup.pck"},
      {"D:\\dist\\setup.exe", true, "D:\\dist\\setup.pkj"},
      {"D:\\my.exe.files\\setup.exe", true, "D:\\my.exe.files\\setup.pkj"},
      {"D:\\dist\\SETUP.EXE", true, "D:\\dist\\SETUP.pkj"},  // never the installer itself
  };
  // Without split the package is "setup.pck" in the temporary folder; with split it sits beside
  // the installer with only the last extension replaced by ".pkj", keeping the name's case and
  // leaving a dotted folder name alone.
  for (const Case& c : cases)
    EXPECT_EQ(ProductPackagePath(c.installer, "C:\\tmp\\{G}\\", c.split), c.expected) << c.installer;
}

class ProductInstall : public ::testing::Test {
 protected:
  // installDir is not created here, so installation must create it; Record collects every progress
  // call.
  void SetUp() override {
    g_run = RunState{};
    g_run.tempFolder = folder_ + "temp\\";
    g_run.installerPath = folder_ + "dist\\Setup.exe";
    g_run.installDir = folder_ + "Program Files\\Vendor\\Product\\";
    CreateDirectoryA(g_run.tempFolder.c_str(), nullptr);
    CreateDirectoryA((folder_ + "dist").c_str(), nullptr);
    positions_.clear();
    SetInstallProgressHook(Record);
  }
  void TearDown() override {
    SetInstallProgressHook(nullptr);
    g_run = RunState{};
  }
  // Static so it can be passed as a plain function; the inline static members are shared by all
  // tests and cleared in SetUp.
  static void Record(uint32_t position, uint32_t maximum) {
    positions_.push_back(position);
    maximum_ = maximum;
  }
  // Each position reported, in order.
  static inline std::vector<uint32_t> positions_;
  static inline uint32_t maximum_ = 0;
  TempFolder temp_{"product"};
  const std::string folder_ = temp_.path();
};

TEST_F(ProductInstall, ProgressMovesByEachWrittenFile) {
  ASSERT_TRUE(WritePackage(g_run.tempFolder + "setup.pck",
                           {{"a.bin", kEntryFile, NoiseBytes(100, 1), kTime1, kTime1},
                            {"docs\\empty.txt", kEntryFile, "", kTime1, kTime1},
                            {"docs\\b.txt", kEntryFile, CompressibleText(50), kTime1, kTime1}}));
  // Sizes 100, 0 and 50 give a maximum of 150; positions 0 at the start, 100 after a.bin and 150
  // after b.txt, with nothing for the empty file.
  InstallProductPackage(true);
  EXPECT_EQ(maximum_, 150u);
  EXPECT_EQ(positions_, (std::vector<uint32_t>{0, 100, 150}));
  EXPECT_EQ(InstallProgressPosition(), 150u);
  EXPECT_EQ(ReadFileText(g_run.installDir + "a.bin"), NoiseBytes(100, 1));
  EXPECT_TRUE(FileExists(g_run.installDir + "docs\\empty.txt"));
  EXPECT_EQ(ReadFileText(g_run.installDir + "docs\\empty.txt"), "");

  // Without progress the hook stays quiet.
  positions_.clear();
  // false turns progress off, so the hook is never called.
  InstallProductPackage(false);
  EXPECT_TRUE(positions_.empty());
}

TEST_F(ProductInstall, SplitPackageLiesBesideTheInstaller) {
  // split=1 makes Setup.pkj beside the installer the source, so setup.pck in the temporary folder
  // is ignored; "cfg|" keeps the user's existing user.cfg.
  g_run.setup.split = 1;
  g_run.setup.noCopyExt = "cfg|";
  ASSERT_TRUE(WritePackage(folder_ + "dist\\Setup.pkj",
                           {{"from-split.txt", kEntryFile, "split", kTime1, kTime1},
                            {"user.cfg", kEntryFile, "default", kTime1, kTime1}}));
  ASSERT_TRUE(WritePackage(g_run.tempFolder + "setup.pck",
                           {{"from-temp.txt", kEntryFile, "temp", kTime1, kTime1}}));
  CreateFolderPath(g_run.installDir);
  ASSERT_TRUE(WriteFileText(g_run.installDir + "user.cfg", "mine"));
  InstallProductPackage(false);
  EXPECT_EQ(ReadFileText(g_run.installDir + "from-split.txt"), "split");
  EXPECT_EQ(GetFileAttributesA((g_run.installDir + "from-temp.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileText(g_run.installDir + "user.cfg"), "mine");
}

// A raw setup.pck is read from the installer itself: the setup package's extraction leaves it
// out of the temporary folder, and the installation reads it in place. A compressed one is
// copied as before.
TEST_F(ProductInstall, RawProductPackageIsReadInPlaceFromTheInstaller) {
  const std::vector<uint8_t> product = BuildPackage(
      {{"bin\\tool.dll", kEntryFile, NoiseBytes(3000, 7), kTime1, kTime2},
       {"readme.txt", kEntryFile, CompressibleText(4000), kTime2, kTime1}});
  const std::string productBytes(product.begin(), product.end());
  const std::string textProduct(CompressibleText(6000, 2));
  struct Case {
    const char* name;
    std::string pck;
    bool inPlace;
  };
  // A valid package stored raw can be left in place, a compressible text cannot; the entry is
  // named "Setup.PCK" but looked up as "setup.pck", so the match ignores case.
  for (const Case& c : {Case{"raw", productBytes, true}, Case{"compressed", textProduct, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WritePackage(g_run.installerPath,
                             {{"setup.ini", kEntryFile, "[Info]\r\n", kTime1, kTime1},
                              {"Setup.PCK", kEntryFile, c.pck, kTime1, kTime1}},
                             "MZ-stub"));
    ASSERT_TRUE(OpenPackage(g_run.installerPath, nullptr));
    g_run.productPackage = LeaveEntryInPlace("setup.pck");
    ASSERT_TRUE(ExtractPackage(g_run.tempFolder, ""));
    EXPECT_EQ(ReadFileText(g_run.tempFolder + "setup.ini"), "[Info]\r\n");
    EXPECT_EQ(FileExists(g_run.tempFolder + "Setup.PCK"), !c.inPlace);
    EXPECT_EQ(g_run.productPackage.size != 0, c.inPlace);
    // Removes the extracted copy so the next case starts without it.
    DeleteFileA((g_run.tempFolder + "Setup.PCK").c_str());
  }

  // The raw one, installed from the installer's own file.
  ASSERT_TRUE(WritePackage(g_run.installerPath,
                           {{"setup.pck", kEntryFile, productBytes, kTime1, kTime1}}, "MZ-stub"));
  ASSERT_TRUE(OpenPackage(g_run.installerPath, nullptr));
  g_run.productPackage = LeaveEntryInPlace("setup.pck");
  // The range covers exactly the product package's bytes inside the installer.
  ASSERT_EQ(g_run.productPackage.size, product.size());
  InstallProductPackage(false);
  EXPECT_FALSE(g_run.productPackageFailed);
  EXPECT_EQ(ReadFileText(g_run.installDir + "bin\\tool.dll"), NoiseBytes(3000, 7));
  EXPECT_EQ(ReadFileText(g_run.installDir + "readme.txt"), CompressibleText(4000));
  EXPECT_EQ(LastWriteTimeOf(g_run.installDir + "bin\\tool.dll"), kTime2);

  // A range reaching past the end of the file is no package.
  const PackageRange range = g_run.productPackage;
  // A range one byte too long, or shifted by one byte, is refused, and the package list stays
  // empty.
  EXPECT_FALSE(OpenPackage(g_run.installerPath, nullptr, {range.offset, range.size + 1}));
  EXPECT_FALSE(OpenPackage(g_run.installerPath, nullptr, {range.offset + 1, range.size}));
  EXPECT_TRUE(g_package.entries.empty());
}

// What goes wrong with the product package reaches the run state (for the exit code); files
// already extracted stay. Outside the quiet run the copy-error box tells the user.
TEST_F(ProductInstall, FailuresAreNotedForTheExitCodeAndReportedOutsideTheQuietRun) {
  // Without a stub, a.txt's one stored byte sits at offset 0 and b.txt's block starts at offset 1,
  // hence the index used to flip a byte in its middle.
  std::vector<uint8_t> damaged = BuildPackage(
      {{"a.txt", kEntryFile, "a", kTime1, kTime1},
       {"b.txt", kEntryFile, CompressibleText(20000, 4), kTime1, kTime1}});
  PackageDirectory dir;
  ASSERT_TRUE(ReadPackageDirectory(damaged, dir));
  ASSERT_LT(dir.entries[1].storedSize, dir.entries[1].size);
  damaged[1 + dir.entries[1].storedSize / 2] ^= 0x24;

  struct Case {
    const char* name;
    std::string package;  // content of setup.pck; "<none>" for a missing one
    bool blockTarget;     // a folder where b.txt goes
    bool packageFailed, filesNotWritten;
    bool aWritten;
  } cases[] = {
      {"missing", "<none>", false, true, false, false},
      {"garbage", NoiseBytes(3000, 5), false, true, false, false},
      {"damaged entry", std::string(damaged.begin(), damaged.end()), false, true, false, true},
      {"target not writable",
       [] {
         std::vector<uint8_t> good = BuildPackage({{"a.txt", kEntryFile, "a", kTime1, kTime1},
                                                   {"b.txt", kEntryFile, "b", kTime1, kTime1}});
         return std::string(good.begin(), good.end());
       }(),
       true, false, true, true},
  };
  for (bool quiet : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? " /Q" : ""));
      // SetUp is run by hand for each case to reset g_run and the hook; the install folder and
      // setup.pck are removed so each case starts bare.
      SetUp();
      g_run.quiet = quiet;
      DeleteFolderTree(g_run.installDir);
      DeleteFileA((g_run.tempFolder + "setup.pck").c_str());
      if (c.package != "<none>") ASSERT_TRUE(WriteFileText(g_run.tempFolder + "setup.pck", c.package));
      if (c.blockTarget) CreateFolderPath(g_run.installDir + "b.txt\\");
      {
        std::unique_ptr<DialogAnswerer> box;
        // Outside the quiet run the copy-error box is expected and answered with OK; in the quiet
        // run no answerer is set up.
        if (!quiet) box = std::make_unique<DialogAnswerer>("Error - Copy File", IDOK);
        InstallProductPackage(!quiet);
        if (box) EXPECT_TRUE(box->Wait().found);
      }
      EXPECT_EQ(g_run.productPackageFailed, c.packageFailed);
      EXPECT_EQ(g_run.filesNotWritten, c.filesNotWritten);
      EXPECT_EQ(FileExists(g_run.installDir + "a.txt"), c.aWritten);
    }
  }
}

TEST(CreateFolderPath, CreatesOnlyComponentsFollowedByABackslash) {
  TempFolder temp("folders");
  const std::string& folder = temp.path();
  // Only components followed by a backslash are created: "A\B" makes A, but not B.
  CreateFolderPath(folder + "A\\B");
  EXPECT_TRUE(FolderExists(folder + "A"));
  EXPECT_EQ(GetFileAttributesA((folder + "A\\B").c_str()), INVALID_FILE_ATTRIBUTES);
  CreateFolderPath(folder + "A\\B\\C\\");
  EXPECT_TRUE(FolderExists(folder + "A\\B\\C"));
}

}  // namespace
