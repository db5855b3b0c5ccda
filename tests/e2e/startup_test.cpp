// The stub's start-up and end phase, run as a real program under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"
#include "test_paths.h"
#include "win32_helpers.h"

namespace {
std::string Stub() { return "\"" + BuildDir() + "kestravon.exe\""; }
}  // namespace

TEST(Startup, QuietRunWithoutPackageInstallsNothingExitsZeroAndRemovesItsTempFolder) {
  std::string temp = MakeTestFolder("startup-temp");
  char programFiles[MAX_PATH];
  ExpandEnvironmentStringsA("%ProgramFiles%\\uninstall.dat", programFiles, MAX_PATH);
  DeleteFileA(programFiles);
  // Quiet runs only: without /Q a stub without a package opens its wizard.
  for (const char* arguments : {" /Q", " /R:999999999999 /q /P \"\" /S", " \"/Q", " /x /q /r=3"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(RunAndWait(Stub() + arguments, {{"TMP", temp}, {"TEMP", temp}}), 0);
    EXPECT_EQ(CountFolderEntries(temp), 0);
    EXPECT_EQ(GetFileAttributesA(programFiles), INVALID_FILE_ATTRIBUTES);
  }
}
