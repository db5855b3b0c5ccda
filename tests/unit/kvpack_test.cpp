// kvpack driven through its command logic on real folders: natively and, as kvpack.exe would
// run, under Wine.
#include "kvpack_lib.h"
#include "pe_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/package_format.h"
#include "core/package_writer.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Builds the path from char8_t data so the bytes are read as UTF-8 on every host; a path built
// from a plain char string would use the native narrow encoding on Windows instead.
fs::path U8(const char* text) { return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text))); }

// Returns the UTF-8 bytes in a std::string, so the arguments handed to kvpack::Run and the names
// that snapshots compare carry the same encoding on every platform.
std::string Str(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Parent folders are created first, so callers can write deep into a tree in one call; an empty
// vector leaves an empty file.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& data) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that can't be opened leaves the stream failed, and the result is then an empty vector
// rather than an error.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// Each test gets its own scratch root under the temp folder and runs kvpack commands in-process,
// capturing normal output, warnings and the error line in separate strings.
class Kvpack : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name plus a random number keeps roots apart across repeated or parallel runs, and
    // remove_all clears anything a previous run left under the same name.
    root_ = fs::temp_directory_path() /
            ("kvpack_test_" + std::string(info->name()) + "_" +
             std::to_string(std::random_device{}()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup, such as a file still held open, from
    // throwing out of TearDown.
    fs::remove_all(root_, ec);
  }

  int Run(std::vector<std::string> args) {
    // All three buffers are cleared before each command, so every check reads only what the latest
    // call wrote; the return value is the command's exit code.
    out_.clear(), warnings_.clear(), error_.clear();
    return kvpack::Run(args, out_, warnings_, error_);
  }

  // A product tree: nested folders, an empty file, text that compresses, bytes that do not,
  // a name outside ASCII, and fixed times (multiples of 100 ns, as FILETIMEs hold them).
  fs::path MakeTree() {
    const fs::path dir = root_ / "product";
    // A fixed seed makes two MakeTree calls produce identical bytes, and random bytes barely
    // compress, so app.exe ends up stored raw.
    std::mt19937 random(42);
    std::vector<uint8_t> noise(50000);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    std::string text;
    // 2000 lines cycle through only 37 variants, so manual.txt compresses to well under a quarter
    // of its size.
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of the help file\n";
    WriteFile(dir / "app.exe", noise);
    WriteFile(dir / "help" / "manual.txt", Text(text));
    WriteFile(dir / "help" / "deep" / "deeper" / "note.txt", Text("note"));
    WriteFile(dir / "empty.dat", {});
    // A UTF-8 name that the package can store in single-byte form, as the round trip later finds
    // it among the stored names.
    WriteFile(dir / U8("r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt"), Text("euro"));
    fs::create_directories(dir / "emptyfolder");
    // Starting 400 days in the past keeps every time below the clock's present, and steps of 1000
    // s give each file a distinct last-write time.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    int n = 0;
    // Only regular files get a time; folders keep whatever the host gave them, which is why
    // Snapshot records 0 for them.
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
      if (item.is_regular_file())
        fs::last_write_time(item.path(), base + std::chrono::seconds(1000 * ++n) +
                                             std::chrono::microseconds(123457));
    }
    return dir;
  }

  // Relative path -> content ("<dir>" for folders) and last-write FILETIME.
  static std::map<std::string, std::pair<std::vector<uint8_t>, uint64_t>> Snapshot(const fs::path& dir) {
    std::map<std::string, std::pair<std::vector<uint8_t>, uint64_t>> files;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
      uint64_t creation = 0, lastWrite = 0;
      // Reading times must succeed for folders as well as files, though only file times go into
      // the map.
      EXPECT_TRUE(kvpack::ReadFileTimes(item.path(), creation, lastWrite));
      // Relative names use the host's separator, but both sides of a comparison come from
      // Snapshot, so they match.
      const std::string name = Str(fs::relative(item.path(), dir));
      if (item.is_directory())
        files[name] = {Text("<dir>"), 0};
      else
        files[name] = {ReadFile(item.path()), lastWrite};
    }
    return files;
  }

  fs::path root_;
  std::string out_, warnings_, error_;
#ifdef _WIN32
  // Holds the file opened without sharing in the unreadable-input case; it is closed after that
  // loop so TearDown can delete the folder.
  HANDLE locked_ = INVALID_HANDLE_VALUE;
#endif
};

TEST_F(Kvpack, PackListVerifyExtractRoundTrip) {
  const fs::path tree = MakeTree();
  const std::string package = Str(root_ / "product.pkg");
  // Command form: pack <folder> -o <package>; a nonzero result prints the single error line.
  ASSERT_EQ(Run({"pack", Str(tree), "-o", package}), 0) << error_;

  ASSERT_EQ(Run({"list", package}), 0) << error_;
  // list shows names with backslashes whatever the host separator, and folders with a trailing
  // backslash.
  EXPECT_NE(out_.find("help\\deep\\deeper\\note.txt"), std::string::npos) << out_;
  EXPECT_NE(out_.find("r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt"), std::string::npos) << out_;
  EXPECT_NE(out_.find("emptyfolder\\"), std::string::npos) << out_;

  ASSERT_EQ(Run({"verify", package}), 0) << error_;
  // rfind at position 0 is a prefix check: the tree has 5 files (app.exe, manual.txt, note.txt,
  // empty.dat and the UTF-8 name) and 4 folders (help, deep, deeper, emptyfolder).
  EXPECT_EQ(out_.rfind("OK: 5 files, 4 folders", 0), 0u) << out_;

  // Names are stored in Windows-1252 and in sorted order; compressible text takes a JC block.
  std::vector<uint8_t> bytes = ReadFile(root_ / "product.pkg");
  PackageDirectory dir;
  ASSERT_TRUE(ReadPackageDirectory(bytes, dir));
  std::vector<std::string> names;
  for (const auto& e : dir.entries) names.push_back(e.name);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The stored form of the UTF-8 name is the single-byte string, not the bytes that list printed.
  EXPECT_NE(std::find(names.begin(), names.end(), "r\xE9sum\xE9 \x80.txt"), names.end());
  for (const auto& e : dir.entries) {
    if (e.name == "help\\manual.txt") EXPECT_LT(e.storedSize, e.size / 4);
    // The random bytes are kept at exactly their size rather than in a larger compressed form.
    if (e.name == "app.exe") EXPECT_EQ(e.storedSize, e.size);
  }

  const fs::path copy = root_ / "copy";
  ASSERT_EQ(Run({"extract", package, Str(copy)}), 0) << error_;
  const auto expected = Snapshot(tree);
  const auto actual = Snapshot(copy);
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [name, file] : expected) {
    ASSERT_TRUE(actual.count(name)) << name;
    EXPECT_EQ(actual.at(name).first, file.first) << name;
    // Last-write times come back exactly because MakeTree set them on 100 ns steps that a FILETIME
    // can hold.
    EXPECT_EQ(actual.at(name).second, file.second) << name << ": last-write time";
  }
}

// Running pack twice, with the level given as --level after the paths and as -l before them, must
// give byte-equal packages, so neither argument order nor the moment of packing may enter the
// output.
TEST_F(Kvpack, SameInputGivesTheSameBytesAtEveryLevel) {
  const fs::path tree = MakeTree();
  for (const char* level : {"fast", "normal", "max"}) {
    const std::string a = Str(root_ / "a.pkg"), b = Str(root_ / "b.pkg");
    ASSERT_EQ(Run({"pack", Str(tree), "-o", a, "--level", level}), 0) << error_;
    ASSERT_EQ(Run({"pack", "-l", level, Str(tree), "-o", b}), 0) << error_;
    EXPECT_EQ(ReadFile(a), ReadFile(b)) << level;
    ASSERT_EQ(Run({"verify", b}), 0) << level << ": " << error_;
  }
}

TEST_F(Kvpack, BuildAppendsTheSetupPackageToTheStub) {
  const fs::path product = MakeTree();
  const fs::path setup = root_ / "setup";
  // Split=0 in the descriptor is what the later --split run contradicts and warns about.
  WriteFile(setup / "setup.ini", Text("[Settings]\r\nSplit=0\r\n[Info]\r\nTitel=Demo\r\n"));
  WriteFile(setup / "English.lng", Text("[Requester]\r\n"));
  WriteFile(setup / "scripts" / "after.vbs", Text("' nothing\r\n"));
  // The stub's content is arbitrary; the test only checks that build copies it unchanged and
  // starts the package right after it.
  const std::vector<uint8_t> stub = Text(std::string(5000, 'M') + "Pack");
  WriteFile(root_ / "stub.exe", stub);
  const std::vector<uint8_t> uninstaller = Text("MZ uninstaller");
  WriteFile(root_ / "uninstall.exe", uninstaller);

  const std::string exe = Str(root_ / "Setup.exe");
  ASSERT_EQ(Run({"build", Str(setup), "--stub", Str(root_ / "stub.exe"), "-o", exe, "--product",
                 Str(product)}),
            0)
      << error_;
  // The check that build runs finds only what this small setup folder leaves out.
  EXPECT_EQ(warnings_.find(": error: "), std::string::npos) << warnings_;
  // The 14 bytes are the length of "MZ uninstaller"; the 9 entries are the product tree's 5 files
  // and 4 folders.
  EXPECT_NE(out_.find("added uninstall.exe (14 bytes) and uninstall.lst (9 entries)"),
            std::string::npos)
      << out_;
  const std::vector<uint8_t> image = ReadFile(exe);
  ASSERT_GT(image.size(), stub.size());
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), image.begin())) << "stub kept unchanged";
  PackageDirectory dir;
  ASSERT_TRUE(ReadPackageDirectory(image, dir));
  // The trailer's data start equals the stub length, so package offsets count from the end of the
  // stub.
  EXPECT_EQ(dir.trailer.dataStart, stub.size());
  std::vector<std::string> names;
  for (const auto& e : dir.entries) names.push_back(e.name);
  // Entries are sorted byte-wise, folders carry a trailing backslash, and the setup folder's own
  // files sit beside setup.pck.
  EXPECT_EQ(names, (std::vector<std::string>{"English.lng", "scripts\\", "scripts\\after.vbs",
                                             "setup.ini", "setup.pck"}));
  // Raw, as packing it saves little: the installer reads it in place.
  EXPECT_EQ(dir.entries.back().storedSize, dir.entries.back().size);

  // setup.pck inside is the product package: extract the setup, then the product from it.
  ASSERT_EQ(Run({"extract", exe, Str(root_ / "temp")}), 0) << error_;
  ASSERT_EQ(Run({"extract", Str(root_ / "temp" / "setup.pck"), Str(root_ / "installed")}), 0) << error_;
  // It also holds the uninstaller from beside the stub and the list of the product's own files.
  const auto expected = Snapshot(product);
  auto installed = Snapshot(root_ / "installed");
  // The extra two are uninstall.exe and uninstall.lst, added to the product package on top of the
  // tree's own entries.
  ASSERT_EQ(installed.size(), expected.size() + 2);
  for (const auto& [name, file] : expected) EXPECT_EQ(installed.at(name).first, file.first) << name;
  EXPECT_EQ(installed.at("uninstall.exe").first, uninstaller);
  const std::vector<uint8_t> list = installed.at("uninstall.lst").first;
  // The list holds the product's entries only, in sorted order, CRLF-terminated, folders with a
  // trailing backslash and names in their single-byte form; the two added files are not in it.
  EXPECT_EQ(std::string(list.begin(), list.end()),
            "app.exe\r\nempty.dat\r\nemptyfolder\\\r\nhelp\\\r\nhelp\\deep\\\r\n"
            "help\\deep\\deeper\\\r\nhelp\\deep\\deeper\\note.txt\r\nhelp\\manual.txt\r\n"
            "r\xE9sum\xE9 \x80.txt\r\n");

  // The descriptor asks for a split package that the build does not make: a warning.
  ASSERT_EQ(Run({"build", Str(setup), "--stub", Str(root_ / "stub.exe"), "-o", exe, "--product",
                 Str(product), "--split"}),
            0)
      << error_;
  // The warning names the descriptor setting that conflicts with --split.
  EXPECT_NE(warnings_.find("Split=0"), std::string::npos) << warnings_;
  // With --split the product goes to a file beside the setup, named after it with the .pkj
  // extension, instead of inside the image.
  ASSERT_TRUE(fs::exists(root_ / "Setup.pkj"));
  ASSERT_TRUE(ReadPackageDirectory(ReadFile(exe), dir));
  for (const auto& e : dir.entries) EXPECT_NE(e.name, "setup.pck");
  ASSERT_EQ(Run({"verify", Str(root_ / "Setup.pkj")}), 0) << error_;
}

// The names in the product package of a setup built with these arguments after the usual ones.
TEST_F(Kvpack, TheUninstallerComesUnlessNotWantedOrTheVendorHasOne) {
  const fs::path setup = root_ / "setup";
  const fs::path product = root_ / "product";
  WriteFile(product / "app.exe", Text("app"));
  WriteFile(root_ / "stub.exe", Text("MZ"));
  WriteFile(root_ / "uninstall.exe", Text("MZ ours"));
  WriteFile(root_ / "other" / "my-uninstaller.exe", Text("MZ other"));
  const std::string exe = Str(root_ / "Setup.exe");
  // Extracts the setup into a temporary folder, reads the entry names of setup.pck from it, and
  // removes that folder so the next case starts clean.
  auto productNames = [&]() {
    std::vector<std::string> names;
    EXPECT_EQ(Run({"extract", exe, Str(root_ / "temp")}), 0) << error_;
    std::vector<uint8_t> pck = ReadFile(root_ / "temp" / "setup.pck");
    PackageDirectory dir;
    EXPECT_TRUE(ReadPackageDirectory(pck, dir));
    for (const auto& e : dir.entries) names.push_back(e.name);
    fs::remove_all(root_ / "temp");
    return names;
  };
  // One build per row: the setup.ini tail and extra arguments, an optional vendor file in the
  // product folder, the product package names expected, and a phrase the build output must
  // contain.
  struct Case {
    const char* what;
    std::string ini;
    std::vector<std::string> extra;     // arguments after the usual ones
    const char* vendorFile;             // a file the product folder holds besides app.exe
    std::vector<std::string> names;     // the product package's entries
    const char* note;                   // in the build output
  } cases[] = {
      {"default", "[Task]\r\n", {}, nullptr, {"app.exe", "uninstall.exe", "uninstall.lst"},
       "added uninstall.exe"},
      {"NoUninstall=256 counts as 0", "[Task]\r\nNoUninstall=256\r\n", {}, nullptr,
       {"app.exe", "uninstall.exe", "uninstall.lst"}, "added uninstall.exe"},
      {"explicit uninstaller", "", {"--uninstaller", Str(root_ / "other" / "my-uninstaller.exe")},
       nullptr, {"app.exe", "uninstall.exe", "uninstall.lst"}, "added uninstall.exe"},
      {"NoUninstall", "[Task]\r\nNoUninstall=1\r\n", {}, nullptr, {"app.exe"}, "NoUninstall"},
      {"--no-uninstaller", "", {"--no-uninstaller"}, nullptr, {"app.exe"}, "--no-uninstaller"},
      {"vendor's own", "", {}, "Uninstall.EXE", {"Uninstall.EXE", "app.exe"}, "its own"},
  };
  for (const Case& c : cases) {
    // The setup folder is rebuilt for each row so only this row's ini lines apply.
    fs::remove_all(setup);
    WriteFile(setup / "setup.ini", Text("[Settings]\r\nSplit=0\r\n" + c.ini));
    if (c.vendorFile) WriteFile(product / c.vendorFile, Text("MZ vendor"));
    std::vector<std::string> args = {"build", Str(setup), "--stub", Str(root_ / "stub.exe"),
                                     "-o",    exe,        "--product", Str(product)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Run(args), 0) << c.what << ": " << error_;
    EXPECT_NE(out_.find(c.note), std::string::npos) << c.what << ": " << out_;
    EXPECT_EQ(productNames(), c.names) << c.what;
    // The vendor file is removed after its row so later rows see only app.exe in the product.
    if (c.vendorFile) fs::remove(product / c.vendorFile);
  }
  // Rebuilt with the explicit uninstaller to check content, not just names: the installed
  // uninstall.exe must hold the file given by --uninstaller, even though that file has a different
  // name.
  ASSERT_EQ(Run({"build", Str(setup), "--stub", Str(root_ / "stub.exe"), "-o", exe, "--product",
                 Str(product), "--uninstaller", Str(root_ / "other" / "my-uninstaller.exe")}),
            0);
  ASSERT_EQ(Run({"extract", exe, Str(root_ / "temp")}), 0) << error_;
  ASSERT_EQ(Run({"extract", Str(root_ / "temp" / "setup.pck"), Str(root_ / "installed")}), 0);
  EXPECT_EQ(ReadFile(root_ / "installed" / "uninstall.exe"), Text("MZ other"));

  // Refused, each with one line: no uninstaller where it is looked for, a list of the vendor's
  // own in the way, and both options at once.
  fs::remove(root_ / "uninstall.exe");
  // With no uninstall.exe beside the stub and no option, build fails with a message naming both
  // the missing file and --no-uninstaller as the way out.
  EXPECT_NE(Run({"build", Str(setup), "--stub", Str(root_ / "stub.exe"), "-o", exe, "--product",
                 Str(product)}),
            0);
  EXPECT_NE(error_.find("uninstall.exe"), std::string::npos) << error_;
  EXPECT_NE(error_.find("--no-uninstaller"), std::string::npos) << error_;
  EXPECT_EQ(error_.find('\n'), std::string::npos) << error_;
  WriteFile(root_ / "uninstall.exe", Text("MZ ours"));
  // A product already holding uninstall.lst in another case blocks the build, since the added list
  // would take the same name.
  WriteFile(product / "UNINSTALL.LST", Text("x"));
  EXPECT_NE(Run({"build", Str(setup), "--stub", Str(root_ / "stub.exe"), "-o", exe, "--product",
                 Str(product)}),
            0);
  EXPECT_NE(error_.find("uninstall.lst"), std::string::npos) << error_;
  // --no-uninstaller together with --uninstaller is refused.
  EXPECT_NE(Run({"build", Str(setup), "--stub", Str(root_ / "stub.exe"), "-o", exe, "--product",
                 Str(product), "--no-uninstaller", "--uninstaller", Str(root_ / "uninstall.exe")}),
            0);
}

TEST_F(Kvpack, RefusesWhatCannotBePackedWithOneLineNamingTheFile) {
  const fs::path stub = root_ / "stub.exe";
  WriteFile(stub, Text("MZ"));
  struct Case {
    const char* what;
    // Each row's inputs are made only when the loop calls make, which then returns the command
    // line to run.
    std::function<std::vector<std::string>()> make;
    const char* fileInMessage;
    const char* reason;
  };
  const Case cases[] = {
      {"name outside Windows-1252",
       [&] {
         // A UTF-8 name that has no Windows-1252 form, so pack must refuse it.
         WriteFile(root_ / "a" / U8("\xC5\x82\xC3\xB3" "d\xC5\xBA.txt"), Text("x"));
         return std::vector<std::string>{"pack", Str(root_ / "a"), "-o", Str(root_ / "a.pkg")};
       },
       "\xC5\x82\xC3\xB3" "d\xC5\xBA.txt", "Windows-1252"},
      {"file of 2 GiB",
       [&] {
         fs::create_directories(root_ / "b");
         { std::ofstream(root_ / "b" / "huge.bin"); }
         // 0x80000000 is exactly 2 GiB; resize_file extends the file without writing its bytes, so
         // a file of exactly 2 GiB must already be refused.
         fs::resize_file(root_ / "b" / "huge.bin", 0x80000000ull);  // sparse
         return std::vector<std::string>{"pack", Str(root_ / "b"), "-o", Str(root_ / "b.pkg")};
       },
       "huge.bin", "2 GiB"},
      {"missing input folder",
       [&] { return std::vector<std::string>{"pack", Str(root_ / "none"), "-o", Str(root_ / "c.pkg")}; },
       "none", "not a folder"},
      {"not a package",
       [&] { return std::vector<std::string>{"list", Str(stub)}; }, "stub.exe", "not a package"},
      {"damaged package",
       [&] {
         std::vector<uint8_t> bad = Text("xxxx");
         // The bytes end in kPackageSignature, so the file is taken for a package and the refusal
         // has to say "damaged" rather than "not a package".
         for (uint32_t v : {4000u, 4000u, 0u, kPackageSignature}) AppendLe32(bad, v);
         WriteFile(root_ / "bad.pkg", bad);
         return std::vector<std::string>{"verify", Str(root_ / "bad.pkg")};
       },
       "bad.pkg", "damaged"},
      {"signed stub",
       [&] {
         // An unsigned 2048-byte image with a 64-byte certificate table appended; build must
         // refuse it as a stub.
         std::vector<uint8_t> signedStub = pe_image::Unsigned(2048);
         pe_image::AppendCertificateTable(signedStub, 64);
         WriteFile(root_ / "signed.exe", signedStub);
         WriteFile(root_ / "s" / "setup.ini", Text("[Settings]\r\n"));
         return std::vector<std::string>{"build", Str(root_ / "s"), "--stub",
                                         Str(root_ / "signed.exe"), "-o", Str(root_ / "S.exe")};
       },
       "signed.exe", "signed"},
      {"unreadable input",
       [&] {
         WriteFile(root_ / "u" / "ok.txt", Text("x"));
#ifdef _WIN32
         // Held open without sharing: nobody else can read it.
         locked_ = CreateFileW((root_ / "u" / "locked.txt").wstring().c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_ALWAYS, 0, nullptr);
#else
         // A symbolic link to a missing target: it is listed in the folder but can't be opened for
         // reading.
         fs::create_symlink(root_ / "nowhere", root_ / "u" / "locked.txt");
#endif
         return std::vector<std::string>{"pack", Str(root_ / "u"), "-o", Str(root_ / "u.pkg")};
       },
       "locked.txt", "read"},
  };
  // Every row must fail, name its file, give its reason, and keep the error to a single line.
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.make()), 0) << c.what;
    EXPECT_NE(error_.find(c.fileInMessage), std::string::npos) << c.what << ": " << error_;
    EXPECT_NE(error_.find(c.reason), std::string::npos) << c.what << ": " << error_;
    EXPECT_EQ(error_.find('\n'), std::string::npos) << c.what << ": " << error_;
  }
#ifdef _WIN32
  CloseHandle(locked_);
#endif
  // An unknown command and an unknown level both fail, while --help succeeds and prints the usage
  // line.
  EXPECT_NE(Run({"frobnicate"}), 0);
  EXPECT_NE(Run({"pack", Str(root_), "-o", Str(root_ / "x.pkg"), "--level", "extreme"}), 0);
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("usage: kvpack"), std::string::npos);
}

// Sets an environment variable for the life of the object; the previous state comes back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // old_ stays empty when the variable was unset, so the destructor removes it rather than
    // setting it to an empty value.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, which is how a null value unsets it here.
    _putenv_s(name_.c_str(), value ? value : "");
#else
    if (value)
      setenv(name_.c_str(), value, 1);
    else
      unsetenv(name_.c_str());
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

constexpr uint64_t kUnixEpochFiletime = 116444736000000000ull;  // 1970-01-01 as FILETIME

// Only plain decimal digits are accepted: no sign, space, fraction or trailing letters, and the
// empty string is rejected; the value must be small enough that seconds times 10^7 plus the Unix
// epoch offset still fits in 64 bits, so 1833029933770 is accepted and the next second is not.
TEST(SourceDateEpoch, ReadsDecimalSecondsThatFitAFiletime) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t filetime;
  } cases[] = {
      {"0", true, kUnixEpochFiletime},
      {"1700000000", true, 1700000000ull * 10000000 + kUnixEpochFiletime},
      {"1833029933770", true, 1833029933770ull * 10000000 + kUnixEpochFiletime},
      {"1833029933771", false, 0},  // one second past the last FILETIME
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-1", false, 0},
      {" 12", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    uint64_t filetime = 0;
    EXPECT_EQ(kvpack::SourceDateEpochTime(c.text, filetime), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(filetime, c.filetime) << c.text;
  }
}

TEST_F(Kvpack, StoredTimesFollowTheCreationTimeOptionAndSourceDateEpoch) {
  const fs::path tree = MakeTree();
  // The times the host reports, untouched.
  std::vector<kvpack::SourceItem> host;
  // Host items are later compared index by index with the package entries, so CollectTree must
  // give them in the package's sorted order.
  ASSERT_TRUE(kvpack::CollectTree(tree, {false, UINT64_MAX}, host, error_)) << error_;
  // A moment between the product's last-write times, so that some are later and some earlier.
  std::vector<uint64_t> writes;
  for (const auto& item : host)
    if (!item.folder) writes.push_back(item.lastWriteTime);
  std::sort(writes.begin(), writes.end());
  // The median last-write time is cut down to whole Unix seconds; turning that back into a
  // FILETIME drops the sub-second part, so latest is at or below the median file's time.
  const uint64_t seconds = (writes[writes.size() / 2] - kUnixEpochFiletime) / 10000000;
  const std::string epoch = std::to_string(seconds);
  const uint64_t latest = seconds * 10000000 + kUnixEpochFiletime;

  // Each row gives the pack options, the SOURCE_DATE_EPOCH value, whether stored creation times
  // should come from last-write times, and the cap applied to both times.
  struct Case {
    std::vector<std::string> options;
    const char* epoch;  // SOURCE_DATE_EPOCH, nullptr for unset
    bool creationFromWrite;
    uint64_t latest;
  } cases[] = {
      {{}, nullptr, true, UINT64_MAX},
      {{"--creation-time=source"}, nullptr, false, UINT64_MAX},
      {{"--creation-time", "write"}, epoch.c_str(), true, latest},
      {{"--creation-time", "source"}, epoch.c_str(), false, latest},
      {{}, "", true, UINT64_MAX},  // empty counts as unset
  };
  for (const Case& c : cases) {
    const std::string label = (c.options.empty() ? "default" : c.options.back()) + " epoch " +
                              (c.epoch ? c.epoch : "unset");
    std::optional<ScopedEnvironment> env;
    if (c.epoch) env.emplace("SOURCE_DATE_EPOCH", c.epoch);
    std::vector<std::string> args = {"pack", Str(tree), "-o", Str(root_ / "t.pkg")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Run(args), 0) << label << ": " << error_;
    PackageDirectory dir;
    ASSERT_TRUE(ReadPackageDirectory(ReadFile(root_ / "t.pkg"), dir)) << label;
    ASSERT_EQ(dir.entries.size(), host.size()) << label;
    int clamped = 0, kept = 0;
    for (size_t i = 0; i < host.size(); ++i) {
      const kvpack::SourceItem& h = host[i];
      const PackageEntry& e = dir.entries[i];
      ASSERT_EQ(e.name, h.name) << label;
      const uint64_t creation = c.creationFromWrite ? h.lastWriteTime : h.creationTime;
      // Without an epoch the cap is UINT64_MAX and min leaves each time as it was; with an epoch,
      // times after it are lowered to it.
      EXPECT_EQ(e.creationTime, std::min(creation, c.latest)) << label << ": " << h.name;
      EXPECT_EQ(e.lastWriteTime, std::min(h.lastWriteTime, c.latest)) << label << ": " << h.name;
      (h.lastWriteTime > c.latest ? clamped : kept)++;
    }
    // With a cap set, both counts must be nonzero, which shows the cap split the files rather than
    // touching all of them or none.
    if (c.latest != UINT64_MAX) {
      EXPECT_GT(clamped, 0) << label;
      EXPECT_GT(kept, 0) << label;
    }
  }

  {
    ScopedEnvironment env("SOURCE_DATE_EPOCH", "yesterday");
    // An unreadable epoch makes pack exit with 2 and name the variable, yet list in the same
    // environment still works.
    EXPECT_EQ(Run({"pack", Str(tree), "-o", Str(root_ / "t.pkg")}), 2);
    EXPECT_NE(error_.find("SOURCE_DATE_EPOCH"), std::string::npos) << error_;
    EXPECT_EQ(Run({"list", Str(root_ / "t.pkg")}), 0) << "only pack and build store times";
  }
  EXPECT_EQ(Run({"pack", Str(tree), "-o", Str(root_ / "t.pkg"), "--creation-time=birth"}), 2);
  EXPECT_NE(error_.find("write or source"), std::string::npos) << error_;
  // A switch given with =value is refused with exit code 2.
  EXPECT_EQ(Run({"pack", Str(tree), "-o", Str(root_ / "t.pkg"), "--split=yes"}), 2);
  EXPECT_NE(error_.find("takes no value"), std::string::npos) << error_;
}

TEST_F(Kvpack, SplitPackageIsNamedAfterTheSetupWhateverItsCase) {
  const fs::path product = MakeTree();
  WriteFile(root_ / "s" / "setup.ini", Text("[Settings]\r\nSplit=1\r\n"));
  WriteFile(root_ / "stub.exe", pe_image::Unsigned(2048));
  fs::create_directories(root_ / "my.exe.files");
  // Each output name is paired with the split file expected beside it: only the last extension is
  // replaced, whatever its case, a dot in the folder name is left alone, and a name without an
  // extension just gets .pkj.
  const std::pair<const char*, const char*> cases[] = {
      {"SETUP.EXE", "SETUP.pkj"},
      {"my.exe.files/setup.exe", "my.exe.files/setup.pkj"},
      {"setup", "setup.pkj"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const fs::path exe = root_ / name;
    ASSERT_EQ(Run({"build", Str(root_ / "s"), "--stub", Str(root_ / "stub.exe"), "-o", Str(exe),
                   "--product", Str(product), "--split", "--no-uninstaller"}),
              0)
        << error_;
    ASSERT_EQ(Run({"verify", Str(root_ / expected)}), 0) << error_;
    // The setup image itself still verifies when its product lives outside it.
    ASSERT_EQ(Run({"verify", Str(exe)}), 0) << error_;
  }
}

// A setup signed after building (zeros up to 8 bytes, then the certificate table) still lists,
// verifies and extracts; anything after the table makes it unreadable.
TEST_F(Kvpack, SignedSetupIsReadBeforeItsCertificateTable) {
  const fs::path product = MakeTree();
  WriteFile(root_ / "s" / "setup.ini", Text("[Settings]\r\n"));
  // Two stub sizes, one a multiple of 8 and one not, give images before the table that differ in
  // length.
  for (size_t stubSize : {size_t{2048}, size_t{2051}}) {
    SCOPED_TRACE(stubSize);
    WriteFile(root_ / "stub.exe", pe_image::Unsigned(stubSize));
    const std::string exe = Str(root_ / "Setup.exe");
    ASSERT_EQ(Run({"build", Str(root_ / "s"), "--stub", Str(root_ / "stub.exe"), "-o", exe,
                   "--product", Str(product), "--no-uninstaller"}),
              0)
        << error_;
    ASSERT_EQ(Run({"list", exe}), 0) << error_;
    const std::string unsignedListing = out_;
    // An image with no certificate table produces no "signed" line in the listing.
    EXPECT_EQ(unsignedListing.find("signed"), std::string::npos);

    std::vector<uint8_t> image = ReadFile(exe);
    // The table is appended after the build, and list, verify and extract must all read the
    // package that sits before it.
    pe_image::AppendCertificateTable(image, 1488);
    WriteFile(exe, image);
    ASSERT_EQ(Run({"list", exe}), 0) << error_;
    EXPECT_NE(out_.find("signed: certificate table of 1488 bytes"), std::string::npos) << out_;
    EXPECT_NE(out_.find("setup.pck"), std::string::npos) << out_;
    ASSERT_EQ(Run({"verify", exe}), 0) << error_;
    ASSERT_EQ(Run({"extract", exe, Str(root_ / "out")}), 0) << error_;
    EXPECT_TRUE(fs::exists(root_ / "out" / "setup.pck"));

    // A single byte after the table makes the whole image unreadable as a package.
    image.push_back(0);
    WriteFile(exe, image);
    EXPECT_NE(Run({"list", exe}), 0);
    EXPECT_NE(error_.find("not a package"), std::string::npos) << error_;
  }
}

TEST_F(Kvpack, ExtractRefusesNamesLeavingTheTarget) {
  std::vector<uint8_t> file;
  PackageWriter writer(0, PackLevel::Fast, false);
  // The entry name climbs one level above wherever it is extracted.
  ASSERT_TRUE(writer.AddFile("..\\escaped.txt", Text("bad"), 0, 0, file));
  ASSERT_TRUE(writer.Finish(file));
  WriteFile(root_ / "evil.pkg", file);
  EXPECT_NE(Run({"extract", Str(root_ / "evil.pkg"), Str(root_ / "out")}), 0);
  EXPECT_NE(error_.find("leaves the target"), std::string::npos) << error_;
  // root_ is the parent of the out target, where that name would land, so nothing may have been
  // written there.
  EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
  // verify rejects the same package, not just extract.
  EXPECT_NE(Run({"verify", Str(root_ / "evil.pkg")}), 0);
}

}  // namespace
