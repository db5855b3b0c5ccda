// The run sequence of real installers under Wine: the task selector and PrgFlag deciding
// BeforeSetup and AfterSetup, BeforeSetup's exit code, a BeforeSetup missing from the package,
// the environment a started program sees, and the product-running check before installing.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer_builder.h"
#include "platform/running_programs.h"
#include "setup/exit_codes.h"
#include "win32_helpers.h"

namespace {

std::string Tag() { return "KvRun" + std::to_string(GetCurrentProcessId()); }

// The folders of the private temporary folder an installer run left behind.
int LeftoverTempFolders(const TestInstaller& installer) {
  return CountFolderEntries(installer.TempDir());
}

// An installer whose BeforeSetup and AfterSetup append their names and what they see of the
// environment to `log`; BeforeSetup ends with `beforeExit`.
void AddLoggingPrograms(TestInstaller& installer, const std::string& log, int beforeExit) {
  installer.AddSetupFile("before.bat", "@echo before %1 %SetupExeDir%>>\"" + log + "\"\r\n@exit " +
                                           std::to_string(beforeExit) + "\r\n");
  installer.AddSetupFile("after.bat", "@echo after %InstallDir%>>\"" + log + "\"\r\n");
}

std::string SetupIni(const std::string& extraInfo, const std::string& extraTask = "") {
  return "[Settings]\r\nProgExe=App.txt\r\n[Info]\r\nTitel=Run Test\r\n" + extraInfo +
         "[Task]\r\n" + extraTask +
         "[UserTask]\r\nBeforeSetup=before.bat\r\nBeforeParam=param\r\nAfterSetup=after.bat\r\n";
}

}  // namespace

TEST(RunSequence, TaskSelectorAndPrgFlagDecideBeforeAndAfterSetup) {
  struct Case {
    const char* prgFlag;
    const char* arguments;
    bool before, after;
  };
  const Case cases[] = {
      {"0", "", true, true},        {"0", "/R:1", true, true},  {"0", "/R:0", false, false},
      {"1", "/R:0", true, false},   {"0", "/R:2", true, false}, {"1", "/R:2", true, false},
      {"0", "/R:3", false, true},   {"1", "/R:3", true, true},  {"0", "/r=257", true, true},
      {"0", "/R:4", false, false},  {"", "/R:0", false, false},  // an empty PrgFlag reads as 0
  };
  for (const char* prgFlag : {"0", "1", ""}) {
    TestInstaller installer(std::string("run-selector-") + (*prgFlag ? prgFlag : "empty"));
    const std::string log = installer.folder() + "programs.log";
    installer.SetSetupIni(SetupIni("PrgFlag=" + std::string(prgFlag) + "\r\n"));
    AddLoggingPrograms(installer, log, 0);
    installer.AddProductFile("App.txt", "app");
    ASSERT_TRUE(installer.Build()) << installer.error();
    const std::string dir = installer.ProgramDir();
    for (const Case& c : cases) {
      if (std::string(c.prgFlag) != prgFlag) continue;
      SCOPED_TRACE(std::string("PrgFlag=") + prgFlag + " " + c.arguments);
      DeleteFileA(log.c_str());
      InstallerRun run = installer.RunQuiet("\"/P:" + dir + "\" " + c.arguments);
      ASSERT_EQ(run.exitCode, 0);
      EXPECT_TRUE(run.dialogs.empty());
      std::string expected;
      // BeforeSetup gets its parameters and sees the installer's folder, not yet InstallDir.
      if (c.before) expected += "before param " + installer.folder() + "\r\n";
      if (c.after) expected += "after " + dir + "\r\n";
      EXPECT_EQ(ReadFileText(log), expected);
      EXPECT_EQ(ReadFileText(dir + "App.txt"), "app");
    }
  }
}

TEST(RunSequence, BeforeSetupExitCodeOneEndsTheRunAndKeepsTheTemporaryFolder) {
  for (int exitCode : {1, 0, 2}) {
    SCOPED_TRACE(exitCode);
    TestInstaller installer("run-before-exit-" + std::to_string(exitCode));
    const std::string log = installer.folder() + "programs.log";
    installer.SetSetupIni(SetupIni(""));
    AddLoggingPrograms(installer, log, exitCode);
    installer.AddProductFile("App.txt", "app");
    ASSERT_TRUE(installer.Build()) << installer.error();
    InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"");
    bool stopped = exitCode == 1;
    ASSERT_EQ(run.exitCode, stopped ? kExitCancelled : kExitInstalled);
    EXPECT_EQ(FileExists(installer.ProgramDir() + "App.txt"), !stopped);
    EXPECT_EQ(ReadFileText(log).find("after") != std::string::npos, !stopped);
    EXPECT_EQ(LeftoverTempFolders(installer), stopped ? 1 : 0);
  }
}

TEST(RunSequence, MissingBeforeSetupIsReportedAsDamagedInstallation) {
  TestInstaller installer("run-before-missing");
  installer.SetSetupIni(SetupIni(""));
  installer.AddProductFile("App.txt", "app");
  ASSERT_TRUE(installer.Build()) << installer.error();
  InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"",
                                        {{" Kestravon  -  Error", IDOK}});
  ASSERT_EQ(run.exitCode, kExitSetupPackageDamaged);
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_TRUE(run.dialogs[0].answered);
  EXPECT_EQ(run.dialogs[0].text, "The installation is damaged or some files are missing.   ");
  EXPECT_FALSE(FileExists(installer.ProgramDir() + "App.txt"));
  EXPECT_EQ(LeftoverTempFolders(installer), 1);
}

TEST(RunSequence, RunningProductIsReportedBeforeInstalling) {
  const std::string tag = Tag();
  const std::string mutex = tag + "Mutex";
  // A copy of this test program under the product's name, running as a helper.
  TempFolder helpers("kvrunning");
  const std::string runningExe = helpers.path() + tag + "Prog.exe";
  ASSERT_TRUE(CopyFileA(SelfPath().c_str(), runningExe.c_str(), FALSE));

  struct Case {
    const char* name;
    bool useMutex;   // MutexString names the mutex the helper holds
    int answer;      // button pressed in the warning
    bool installed;
  };
  for (const Case& c : {Case{"mutex-cancel", true, IDCANCEL, false}, Case{"mutex-ok", true, IDOK, true},
                        Case{"process-name", false, IDCANCEL, false}}) {
    SCOPED_TRACE(c.name);
    HelperProcess product(runningExe, c.useMutex ? "mutex:" + mutex + ":60000" : "sleep:60000");
    ASSERT_TRUE(product.started());
    // The installer must meet the product already running.
    ASSERT_TRUE(WaitUntil([&] {
      if (!c.useMutex) return IsProcessNameRunning(runningExe);
      HANDLE held = OpenMutexA(SYNCHRONIZE, FALSE, mutex.c_str());
      if (held) CloseHandle(held);
      return held != nullptr;
    }));
    TestInstaller installer(std::string("run-running-") + c.name);
    installer.SetSetupIni("[Settings]\r\nProgExe=bin\\" + tag + "prog.EXE\r\n"
                          "[Info]\r\nTitel=Busy Tool\r\n[Task]\r\nMutexString=" +
                          (c.useMutex ? "  " + mutex + "  " : "") + "\r\n");
    installer.AddProductFile("App.txt", "app");
    ASSERT_TRUE(installer.Build()) << installer.error();
    InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"",
                                          {{"Kestravon - Warning", c.answer}});
    ASSERT_EQ(run.exitCode, c.installed ? kExitInstalled : kExitCancelled);
    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_TRUE(run.dialogs[0].answered);
    EXPECT_EQ(run.dialogs[0].text, "Close Program 'Busy Tool' first!\nThen press OK!");
    EXPECT_EQ(FileExists(installer.ProgramDir() + "App.txt"), c.installed);
    // Cancel deletes the temporary folder as the end of a run does.
    EXPECT_EQ(LeftoverTempFolders(installer), 0);
  }
}
