// Damaged and incomplete installers, made from good ones by cutting and changing bytes, run as a
// deployment script runs them (/Q) and as a user starts them: the boxes they show, their exit
// code, and that they write nothing outside their temporary folder (which they remove) and the
// program directory.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/package_format.h"
#include "installer_builder.h"
#include "package_fixture.h"
#include "setup/exit_codes.h"
#include "win32_helpers.h"

namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kDamagedBox = " Kestravon  -  Error";
const std::string kCopyErrorBox = "Error - Copy File";

std::string Tag() { return "KvBad" + std::to_string(GetCurrentProcessId()); }

// An installer whose language file is a JC block in the setup package, and whose product data
// does not compress: setup.pck is stored raw and half of the installer lies inside it.
void Prepare(TestInstaller& installer, const std::string& tag, bool split) {
  installer.SetSetupIni("[Settings]\r\nLanguage=English.lng\r\nProgExe=" + tag + ".txt\r\n" +
                        (split ? "Split=1\r\n" : "") +
                        "[Info]\r\nTitel=Bad Input\r\nVersion=1.0\r\nGUID={" + tag + "}\r\n"
                        "[StartMenue]\r\nProgLink=" + tag + "\r\n[Task]\r\nDesktop=0\r\nStartMenu=0\r\n");
  installer.AddSetupFile("English.lng", "[Requester]\r\n" + CompressibleText(6000, 4));
  installer.AddProductFile(tag + ".txt", CompressibleText(20000, 2));
  installer.AddProductFile("data.bin", NoiseBytes(300000, 9));
  installer.SetSplit(split);
}

PackageDirectory ReadDirectory(const std::string& image) {
  PackageDirectory dir;
  EXPECT_TRUE(ReadPackageDirectory({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, dir));
  return dir;
}

// Where the stored data of the entry named `name` lies in `image`; npos when there is none.
size_t EntryPosition(const PackageDirectory& dir, const std::string& name, PackageEntry* entry) {
  const std::vector<uint32_t> positions = EntryDataPositions(dir.entries, dir.trailer.dataStart);
  for (size_t i = 0; i < dir.entries.size(); ++i) {
    if (dir.entries[i].name != name) continue;
    *entry = dir.entries[i];
    return positions[i];
  }
  return std::string::npos;
}

void PutLe32(std::string& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
}

// A field of the 16-byte trailer at the end of `image`.
enum TrailerField { kDirectorySize = 0, kDirectoryStoredSize = 4, kDataStart = 8, kSignature = 12 };
size_t TrailerAt(const std::string& image, TrailerField field) {
  return image.size() - kPackageTrailerSize + field;
}

struct Outcome {
  int exitCode;
  std::vector<std::string> quietBoxes;   // titles of the boxes shown with /Q, in order
  std::vector<std::string> wizardBoxes;  // the same without /Q
};

std::vector<std::string> Titles(const InstallerRun& run) {
  std::vector<std::string> titles;
  for (const ShownDialog& d : run.dialogs) titles.push_back(d.title);
  return titles;
}

}  // namespace

// The installer's own package is damaged: refused at start-up, nothing installed.
TEST(BadInput, DamagedSetupPackageIsRefusedAtStartUp) {
  const std::string tag = Tag() + "S";
  TestInstaller installer("bad-input-setup");
  Prepare(installer, tag, false);
  ASSERT_TRUE(installer.Build()) << installer.error();
  const std::string good = ReadFileText(installer.exePath());
  const PackageDirectory dir = ReadDirectory(good);
  ASSERT_FALSE(dir.entries.empty());

  PackageEntry language;
  const size_t languageAt = EntryPosition(dir, "English.lng", &language);
  ASSERT_NE(languageAt, std::string::npos);
  ASSERT_LT(language.storedSize, language.size) << "the language file is a JC block";
  ASSERT_LT(dir.trailer.directoryStoredSize, dir.trailer.directorySize) << "a JC directory";
  const uint32_t size = static_cast<uint32_t>(good.size());

  const Outcome refused{kExitSetupPackageDamaged, {}, {kDamagedBox}};
  // A file of the package that fails to extract is reported by the copy-error box as before.
  const Outcome extractionFailed{kExitSetupPackageDamaged, {kCopyErrorBox},
                                 {kCopyErrorBox, kDamagedBox}};
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    Outcome outcome;
  } cases[] = {
      {"cut short by 1 byte", [](std::string& i) { i.pop_back(); }, refused},
      {"cut short by 100 bytes", [](std::string& i) { i.resize(i.size() - 100); }, refused},
      {"cut to half its size", [](std::string& i) { i.resize(i.size() / 2); }, refused},
      {"byte flipped in the directory",
       [&](std::string& i) { i[dir.directoryStart + dir.trailer.directoryStoredSize / 2] ^= 0x5A; },
       refused},
      {"byte flipped in a JC block",
       [&](std::string& i) { i[languageAt + language.storedSize / 2] ^= 0x5A; }, extractionFailed},
      {"byte flipped in the trailer's directory size",
       [](std::string& i) { i[TrailerAt(i, kDirectorySize)] ^= 0x01; }, refused},
      {"byte flipped in the trailer's directory stored size",
       [](std::string& i) { i[TrailerAt(i, kDirectoryStoredSize)] ^= 0x01; }, refused},
      {"byte flipped in the trailer's signature",
       [](std::string& i) { i[TrailerAt(i, kSignature) + 3] ^= 0x20; }, refused},
      {"data start one byte early",
       [&](std::string& i) { PutLe32(i, TrailerAt(i, kDataStart), dir.trailer.dataStart - 1); },
       refused},
      {"data start past the file",
       [&](std::string& i) { PutLe32(i, TrailerAt(i, kDataStart), size + 4096); }, refused},
      {"directory reaching before the file's start",
       [&](std::string& i) { PutLe32(i, TrailerAt(i, kDirectoryStoredSize), size); }, refused},
      {"directory size past any file",
       [](std::string& i) { PutLe32(i, TrailerAt(i, kDirectorySize), 0x7FFFFFF0u); }, refused},
  };

  const std::string damaged = installer.folder() + "Damaged.exe";
  const std::string arguments = "\"/P:" + installer.ProgramDir() + "\"";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string image = good;
    c.damage(image);
    ASSERT_TRUE(WriteFileText(damaged, image));
    const std::string before = TreeListing(installer.folder(), {"temp"});
    for (bool quiet : {true, false}) {
      SCOPED_TRACE(quiet ? "/Q" : "wizard mode");
      const InstallerRun run =
          installer.Run(damaged, quiet ? "/Q " + arguments : arguments,
                        {{kDamagedBox, IDOK}, {kCopyErrorBox, IDOK}}, 30000);
      EXPECT_EQ(run.exitCode, c.outcome.exitCode);
      EXPECT_EQ(Titles(run), quiet ? c.outcome.quietBoxes : c.outcome.wizardBoxes);
      if (!quiet && !run.dialogs.empty())
        EXPECT_EQ(run.dialogs.back().text, "The installation is damaged or some files are missing.   ");
      EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0) << "temporary folder removed";
      EXPECT_EQ(TreeListing(installer.folder(), {"temp"}), before) << "nothing written";
      EXPECT_FALSE(FolderExists(installer.ProgramDir()));
      EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + "{" + tag + "}"));
    }
  }
}

// The product package is missing, damaged or cannot be written: the quiet run installs what it
// can, writes the uninstall record for it, shows nothing new and says so by its exit code. (The
// wizard's installation reports it with the copy-error box; without the wizard a run that is not
// quiet does not install.)
TEST(BadInput, ProductPackageFailuresEndTheQuietRunWithTheirExitCode) {
  const std::string tag = Tag() + "P";
  TestInstaller whole("bad-input-product");
  Prepare(whole, tag, false);
  ASSERT_TRUE(whole.Build()) << whole.error();
  TestInstaller split("bad-input-split");
  Prepare(split, tag, true);
  ASSERT_TRUE(split.Build()) << split.error();
  ASSERT_TRUE(FileExists(split.SplitPackage()));
  const std::string goodWhole = ReadFileText(whole.exePath());
  const std::string goodSplit = ReadFileText(split.SplitPackage());

  struct Case {
    const char* what;
    const TestInstaller& installer;
    std::function<void()> damage;  // changes the installer's files or its program directory
    int exitCode;
    bool textInstalled, dataInstalled;
  } cases[] = {
      {"product package replaced by garbage", whole,
       [&] {
         const PackageDirectory dir = ReadDirectory(goodWhole);
         PackageEntry pck;
         const size_t at = EntryPosition(dir, "setup.pck", &pck);
         ASSERT_NE(at, std::string::npos);
         ASSERT_EQ(pck.storedSize, pck.size) << "stored raw";
         std::string image = goodWhole;
         image.replace(at, pck.size, NoiseBytes(pck.size, 77));
         ASSERT_TRUE(WriteFileText(whole.exePath(), image));
       },
       kExitProductPackageFailed, false, false},
      {"split installer whose .pkj is missing", split,
       [&] { ASSERT_TRUE(DeleteFileA(split.SplitPackage().c_str())); },
       kExitProductPackageFailed, false, false},
      {"product file's JC block damaged", split,
       [&] {
         std::string package = goodSplit;
         const PackageDirectory dir = ReadDirectory(package);
         PackageEntry text;
         const size_t at = EntryPosition(dir, tag + ".txt", &text);
         ASSERT_NE(at, std::string::npos);
         ASSERT_LT(text.storedSize, text.size);
         package[at + text.storedSize / 2] ^= 0x5A;
         ASSERT_TRUE(WriteFileText(split.SplitPackage(), package));
       },
       kExitProductPackageFailed, false, true},
      {"product file that cannot be written", whole,
       [&] {
         ASSERT_TRUE(WriteFileText(whole.exePath(), goodWhole));
         CreateDirectoryA(whole.ProgramDir().c_str(), nullptr);
         CreateDirectoryA((whole.ProgramDir() + "data.bin").c_str(), nullptr);
       },
       kExitFilesNotWritten, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TestInstaller& installer = c.installer;
    DeleteFolderTree(installer.ProgramDir());
    ASSERT_TRUE(WriteFileText(split.SplitPackage(), goodSplit));
    c.damage();
    if (HasFatalFailure()) return;
    const std::string before = TreeListing(installer.folder(), {"temp", "Program"});

    const InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"", {}, 30000);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(FileExists(installer.ProgramDir() + tag + ".txt"), c.textInstalled);
    EXPECT_EQ(FileExists(installer.ProgramDir() + "data.bin"), c.dataInstalled);
    // The run went on: the uninstall record and the installed-programs entry name what is there.
    EXPECT_EQ(IniValue(ReadIniLines(installer.ProgramDir() + "uninstall.dat"), "Settings", "ProgDir"),
              installer.ProgramDir());
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + "{" + tag + "}"));
    DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey + "{" + tag + "}");
    EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0) << "temporary folder removed";
    EXPECT_EQ(TreeListing(installer.folder(), {"temp", "Program"}), before) << "nothing written";
  }
}
