// The toolkit around kvpack build: the execution level written into the installer's manifest,
// the stub found where cmake --install puts it, and the version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kestravon_version.h"
#include "kvpack_internal.h"
#include "manifest_level.h"
#include "pe_image.h"

namespace fs = std::filesystem;

namespace {

// The level value is followed by five blanks before uiAccess, giving 16 + 5 = 21 characters for
// the value and its gap. requireAdministrator (20) still leaves one blank, and asInvoker (9)
// leaves twelve.
const char kStubManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>"
    "<requestedExecutionLevel level=\"highestAvailable\"     uiAccess=\"false\"/>"
    "</requestedPrivileges></security></trustInfo>\r\n"
    "</assembly>\r\n";

// A failed read is recorded as a non-fatal failure carrying the reason, and the test goes on with
// the returned string, so later comparisons show what is wrong.
std::string ManifestOf(const std::vector<uint8_t>& image) {
  std::string manifest, reason;
  EXPECT_TRUE(kvpack::ReadManifest(image, manifest, reason)) << reason;
  return manifest;
}

TEST(ManifestLevel, EveryLevelIsWrittenInPlace) {
  const std::vector<uint8_t> stub = pe_image::WithManifest(kStubManifest);
  EXPECT_EQ(kvpack::ManifestLevel(ManifestOf(stub)), "highestAvailable");
  for (const char* level : {"asInvoker", "highestAvailable", "requireAdministrator"}) {
    SCOPED_TRACE(level);
    // Each level starts from a fresh copy of the stub, so no level is written over another.
    std::vector<uint8_t> image = stub;
    std::string reason;
    ASSERT_TRUE(kvpack::SetElevationLevel(image, level, reason)) << reason;
    // The level is overwritten in place, so the image neither grows nor shrinks.
    ASSERT_EQ(image.size(), stub.size());
    const std::string manifest = ManifestOf(image);
    EXPECT_EQ(kvpack::ManifestLevel(manifest), level);
    // Only the value and the blanks after it changed; the next attribute keeps a blank before it.
    const std::string expected = std::string("level=\"") + level + "\"";
    const size_t at = manifest.find(expected);
    ASSERT_NE(at, std::string::npos) << manifest;
    const size_t next = manifest.find("uiAccess=\"false\"/>", at);
    ASSERT_NE(next, std::string::npos) << manifest;
    // At least one blank must stay between the closing quote and uiAccess, or the two attributes
    // would run together.
    EXPECT_GE(next, at + expected.size() + 1);
    EXPECT_EQ(manifest.substr(at + expected.size(), next - at - expected.size()),
              std::string(next - at - expected.size(), ' '));
    // sizeof counts the terminating NUL, hence the - 1.
    EXPECT_EQ(manifest.size(), sizeof kStubManifest - 1);
    // The level attribute starts at the same offset as in the stub, so everything before it and
    // everything from uiAccess on must be unchanged.
    EXPECT_EQ(manifest.substr(0, at), std::string(kStubManifest).substr(0, at));
    EXPECT_EQ(manifest.substr(next), std::string(kStubManifest).substr(next));
  }
}

TEST(ManifestLevel, RefusesWhatDoesNotFitOrIsNoManifest) {
  std::string reason;
  // One blank only: a longer level would run into the next attribute.
  std::vector<uint8_t> tight = pe_image::WithManifest(
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>");
  // asInvoker and its one blank take 10 characters, while highestAvailable needs 16 plus a blank.
  EXPECT_FALSE(kvpack::SetElevationLevel(tight, "highestAvailable", reason));
  EXPECT_NE(reason.find("no room for the level highestAvailable"), std::string::npos) << reason;
  // A refused write leaves the old level in place.
  EXPECT_EQ(kvpack::ManifestLevel(ManifestOf(tight)), "asInvoker");
  // A value of the same length as the old one fits exactly, with its one blank kept.
  EXPECT_TRUE(kvpack::SetElevationLevel(tight, "asInvoker", reason)) << reason;

  // The last attribute needs no blank after it.
  std::vector<uint8_t> last = pe_image::WithManifest(
      "<requestedExecutionLevel uiAccess=\"false\" level=\"highestAvailable\"    />");
  // highestAvailable and its four blanks make 20 characters, exactly the length of
  // requireAdministrator, since "/>" needs no blank before it.
  ASSERT_TRUE(kvpack::SetElevationLevel(last, "requireAdministrator", reason)) << reason;
  EXPECT_EQ(kvpack::ManifestLevel(ManifestOf(last)), "requireAdministrator");

  std::vector<uint8_t> noLevel = pe_image::WithManifest("<assembly/>");
  EXPECT_FALSE(kvpack::SetElevationLevel(noLevel, "asInvoker", reason));
  EXPECT_NE(reason.find("names no requestedExecutionLevel"), std::string::npos) << reason;

  // 5000 bytes of 'M' are refused as a whole, before any manifest is sought.
  std::vector<uint8_t> notAProgram(5000, 'M');
  EXPECT_FALSE(kvpack::SetElevationLevel(notAProgram, "asInvoker", reason));
  EXPECT_NE(reason.find("not a Windows program"), std::string::npos) << reason;

  // Unsigned builds a program image, but one without a resource section.
  std::vector<uint8_t> noResources = pe_image::Unsigned(4096);
  EXPECT_FALSE(kvpack::SetElevationLevel(noResources, "asInvoker", reason));
  EXPECT_NE(reason.find("no resources"), std::string::npos) << reason;
}

// Every cut and every changed byte of the headers and the resource directory: a refusal or a
// manifest inside the file, never a read or write outside it.
TEST(ManifestLevel, DamagedImagesAreRefusedNotFollowed) {
  const std::vector<uint8_t> stub = pe_image::WithManifest(kStubManifest);
  std::string manifest, reason;
  for (size_t cut = 0; cut < stub.size(); ++cut) {
    // Every prefix of the stub, from empty to one byte short, is tried in turn.
    const std::vector<uint8_t> part(stub.begin(), stub.begin() + static_cast<std::ptrdiff_t>(cut));
    // The manifest's data ends at 0x258 plus its length; a file cut before that has none.
    if (cut < 0x258 + sizeof kStubManifest - 1)
      EXPECT_FALSE(kvpack::ReadManifest(part, manifest, reason)) << cut;
    std::vector<uint8_t> copy = part;
    // The result does not matter here; a cut image may succeed or fail, but must not change size.
    kvpack::SetElevationLevel(copy, "requireAdministrator", reason);
    EXPECT_EQ(copy.size(), part.size());
  }
  // A fixed seed makes the random values the same on every run.
  std::mt19937 random(5);
  for (size_t at = 0; at < 0x260; ++at) {
    for (uint8_t value : {uint8_t{0xFF}, uint8_t{0x80}, static_cast<uint8_t>(random())}) {
      std::vector<uint8_t> copy = stub;
      copy[at] = value;
      // A manifest read out of a damaged image can never be longer than the image itself.
      if (kvpack::ReadManifest(copy, manifest, reason)) EXPECT_LE(manifest.size(), copy.size());
      kvpack::SetElevationLevel(copy, "requireAdministrator", reason);
      EXPECT_EQ(copy.size(), stub.size());
    }
  }
}

// Each test works in its own temporary folder, named after the test plus a random number so that
// concurrent runs do not share one.
class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("kvpack_toolkit_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
    // A folder left over with the same name is emptied first, so that no old files affect the
    // test.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // The error_code form keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const fs::path& path, const std::vector<uint8_t>& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
  }
  std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as bytes; a file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int Run(std::vector<std::string> args) {
    // The three outputs are cleared on every call, so each check sees only that call's text.
    out_.clear(), warnings_.clear(), error_.clear();
    return kvpack::Run(args, out_, warnings_, error_);
  }
  fs::path root_;
  std::string out_, warnings_, error_;
};

// build --elevation changes the manifest of the stub's copy in the installer only.
TEST_F(Toolkit, BuildWritesTheLevelIntoTheInstallerNotTheStub) {
  const std::vector<uint8_t> stub = pe_image::WithManifest(kStubManifest);
  Write(root_ / "stub.exe", stub);
  // A setup folder holding only a minimal setup.ini is enough for build.
  Write(root_ / "setup" / "setup.ini", {'[', 'I', 'n', 'f', 'o', ']'});
  const std::string setup = (root_ / "setup").string(), exe = (root_ / "Setup.exe").string();
  const std::string stubPath = (root_ / "stub.exe").string();
  for (const char* level : {"asInvoker", "requireAdministrator", "highestAvailable"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(Run({"build", setup, "--stub", stubPath, "-o", exe, std::string("--elevation=") + level}), 0)
        << error_;
    const std::vector<uint8_t> built = Read(exe);
    // The installer is the stub's copy with the package after it, so it must be longer than the
    // stub.
    ASSERT_GT(built.size(), stub.size());
    EXPECT_EQ(kvpack::ManifestLevel(ManifestOf(built)), level);
    // The stub on disk keeps its own level; only the copy in the installer changes.
    EXPECT_EQ(Read(root_ / "stub.exe"), stub);
  }
  // Without the option the stub's own level stays, byte for byte.
  ASSERT_EQ(Run({"build", setup, "--stub", stubPath, "-o", exe}), 0) << error_;
  const std::vector<uint8_t> built = Read(exe);
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), built.begin()));

  // An unknown level name makes the run return 2 and name the three accepted levels.
  EXPECT_EQ(Run({"build", setup, "--stub", stubPath, "-o", exe, "--elevation", "admin"}), 2);
  EXPECT_NE(error_.find("asInvoker, highestAvailable or requireAdministrator"), std::string::npos) << error_;
  Write(root_ / "fake.exe", std::vector<uint8_t>(3000, 'M'));
  // A stub that is not a program makes the run return 1, with the error naming the level it could
  // not set.
  EXPECT_EQ(Run({"build", setup, "--stub", (root_ / "fake.exe").string(), "-o", exe, "--elevation",
                 "asInvoker"}),
            1);
  EXPECT_NE(error_.find("cannot set the execution level asInvoker: not a Windows program"), std::string::npos)
      << error_;
}

TEST_F(Toolkit, TheStubIsFoundBesideKvpackOrInTheInstalledLayout) {
  const fs::path program = root_ / "bin" / "kvpack";
  fs::path stub;
  std::string error;
  // When neither place holds the stub, the error names both paths searched: bin/kestravon.exe
  // beside the program and share/kestravon/kestravon.exe one folder up.
  EXPECT_FALSE(kvpack::FindStub(program, stub, error));
  EXPECT_NE(error.find((root_ / "bin" / "kestravon.exe").string()), std::string::npos) << error;
  EXPECT_NE(error.find((root_ / "share" / "kestravon" / "kestravon.exe").string()), std::string::npos) << error;

  Write(root_ / "share" / "kestravon" / "kestravon.exe", {'M', 'Z'});
  ASSERT_TRUE(kvpack::FindStub(program, stub, error)) << error;
  EXPECT_EQ(stub, root_ / "share" / "kestravon" / "kestravon.exe");

  // With both present, the copy beside the program wins.
  Write(root_ / "bin" / "kestravon.exe", {'M', 'Z'});
  ASSERT_TRUE(kvpack::FindStub(program, stub, error)) << error;
  EXPECT_EQ(stub, root_ / "bin" / "kestravon.exe");
}

TEST_F(Toolkit, VersionIsTheProjectVersion) {
  ASSERT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out_, std::string("kvpack ") + KV_VERSION + " (Kestravon)\n");
  // KV_VERSION must read MAJOR.MINOR.PATCH.
  EXPECT_EQ(std::string(KV_VERSION), std::to_string(KV_VERSION_MAJOR) + "." +
                                         std::to_string(KV_VERSION_MINOR) + "." +
                                         std::to_string(KV_VERSION_PATCH));
}

}  // namespace
