// The real installer with a setup package appended by kvpack.exe unpacks it into its own
// temporary folder: system temporary folder (TMP of the child) + braced GUID + backslash.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/package_format.h"
#include "installer_builder.h"
#include "package_fixture.h"
#include "win32_helpers.h"

namespace {

// BeforeSetup runs in the temporary folder while the run is under way: it copies what start-up
// unpacked there, times included, to a folder the test reads after the run (which removes the
// temporary folder).
const char kSetupIni[] =
    "[Settings]\r\nLanguage=English.lng\r\nDefaultDir=%ProgramFiles%\\KvSetupPackageTest\r\n"
    "[Info]\r\nTitel=Setup package test\r\nVersion=1.0\r\n"
    "GUID={6A1F4C2E-5B7D-4E0A-9C31-2D8E7F60A5B4}\r\n"
    "[UserTask]\r\nBeforeSetup=snapshot.bat\r\n";

void AddSnapshot(TestInstaller& installer, const std::string& snapshot) {
  installer.AddSetupFile("snapshot.bat", "@xcopy . \"" + snapshot + "\" /E /I /Y /Q >nul\r\n");
}

// The folders named like a braced GUID directly inside `folder`.
std::vector<std::string> GuidFolders(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "{*}").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strlen(data.cFileName) == 38)
      found.push_back(folder + data.cFileName + "\\");
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

bool ShowedDialog(const InstallerRun& run, const std::string& title) {
  for (const ShownDialog& d : run.dialogs)
    if (d.title == title) return true;
  return false;
}

TEST(SetupPackage, InstallerUnpacksItsPackageIntoItsTemporaryFolder) {
  TestInstaller installer("setup_package");
  installer.SetSetupIni(kSetupIni);
  const std::string helper = CompressibleText(40000, 3);
  installer.AddSetupFile("English.lng", "[Requester]\r\n");
  installer.AddSetupFile("helpers\\nested\\helper.txt", helper);
  installer.AddSetupFile("helpers\\empty.txt", "");
  installer.AddProductFile("readme.txt", "product readme");
  const std::string snapshot = installer.folder() + "snapshot\\";
  AddSnapshot(installer, snapshot);
  ASSERT_TRUE(installer.Build()) << installer.error();

  // The package as kvpack.exe appended it: after the stub, the subfolder inside.
  const std::string image = ReadFileText(installer.exePath());
  const std::string stub = ReadFileText(StubPath());
  PackageDirectory dir;
  ASSERT_TRUE(ReadPackageDirectory({reinterpret_cast<const uint8_t*>(image.data()), image.size()}, dir));
  EXPECT_EQ(dir.trailer.dataStart, stub.size());
  EXPECT_EQ(image.compare(0, stub.size(), stub), 0);

  const std::string source = installer.folder() + "setup\\helpers\\nested\\helper.txt";
  const InstallerRun run = installer.RunQuiet("/P:" + installer.ProgramDir());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(ShowedDialog(run, "Error - Copy File")) << "a sound package extracts without error";

  // What the temporary folder held during the run, and that it is gone with its subfolders.
  EXPECT_EQ(ReadFileText(snapshot + "helpers\\nested\\helper.txt"), helper);
  EXPECT_EQ(LastWriteTimeOf(snapshot + "helpers\\nested\\helper.txt"), LastWriteTimeOf(source));
  EXPECT_TRUE(FileExists(snapshot + "helpers\\empty.txt"));
  EXPECT_EQ(ReadFileText(snapshot + "helpers\\empty.txt"), "");
  EXPECT_TRUE(FileExists(snapshot + "setup.ini"));
  EXPECT_TRUE(GuidFolders(installer.TempDir()).empty()) << "the temporary folder is removed";
}

}  // namespace
