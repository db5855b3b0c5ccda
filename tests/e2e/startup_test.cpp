// The stub's start-up and end phase, run as a real program under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "installer_builder.h"
#include "run_program.h"
#include "setup/exit_codes.h"
#include "test_paths.h"
#include "win32_helpers.h"

namespace {
std::string Stub() { return "\"" + BuildDir() + "kestravon.exe\""; }
}  // namespace

// The bare stub carries no setup package: a damaged installer, refused at start-up with its exit
// code, with a box only outside the quiet run, and without installing anything.
TEST(Startup, StubWithoutPackageIsRefusedAndRemovesItsTempFolder) {
  const std::string folder = MakeTestFolder("startup");
  const std::string temp = folder + "temp\\";
  CreateDirectoryA(temp.c_str(), nullptr);
  char programFiles[MAX_PATH];
  ExpandEnvironmentStringsA("%ProgramFiles%\\uninstall.dat", programFiles, MAX_PATH);
  DeleteFileA(programFiles);
  struct Case {
    const char* arguments;
    bool quiet;
  } cases[] = {{" /Q", true}, {"", false}, {" /R:999999999999 /P \"\" /S", false},
               {" \"/Q", true}, {" /x /q /r=3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const InstallerRun run =
        RunInstaller(Stub() + c.arguments, folder, temp, {}, {{" Kestravon  -  Error", IDOK}}, 60000);
    EXPECT_EQ(run.exitCode, kExitSetupPackageDamaged);
    if (c.quiet) {
      EXPECT_TRUE(run.dialogs.empty());
    } else {
      ASSERT_EQ(run.dialogs.size(), 1u);
      EXPECT_TRUE(run.dialogs[0].answered);
      EXPECT_EQ(run.dialogs[0].text, "The installation is damaged or some files are missing.   ");
    }
    EXPECT_EQ(CountFolderEntries(temp), 0);
    EXPECT_EQ(GetFileAttributesA(programFiles), INVALID_FILE_ATTRIBUTES);
  }
}
