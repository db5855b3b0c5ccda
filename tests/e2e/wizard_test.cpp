// The wizard of real installers built with kvpack.exe, driven under Wine as a user drives it:
// the window and its controls are found by their numbers, buttons are clicked, fields typed into
// and left, and what the installer shows and installs is read back.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/folders.h"
#include "installer_builder.h"
#include "platform/running_programs.h"
#include "win32_helpers.h"
#include "wizard/wizard_window.h"

namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Tag() { return "KvWizard" + std::to_string(GetCurrentProcessId()); }

std::string RegText(HKEY root, const std::string& key, const std::string& name) {
  std::string value;
  return ReadRegString(root, key, name, &value) ? value : "<missing>";
}

// Removes what an installation leaves outside its test folder, before (an earlier run that
// stopped half-way) and after the test.
struct Leftovers {
  std::vector<std::string> files, folders, keys;
  Leftovers(std::vector<std::string> f, std::vector<std::string> d, std::vector<std::string> k)
      : files(std::move(f)), folders(std::move(d)), keys(std::move(k)) {
    Remove();
  }
  ~Leftovers() { Remove(); }
  void Remove() const {
    for (const std::string& file : files) DeleteFileA(file.c_str());
    for (const std::string& folder : folders) DeleteFolderTree(folder);
    for (const std::string& key : keys) {
      DeleteRegTree(HKEY_CURRENT_USER, key);
      DeleteRegTree(HKEY_LOCAL_MACHINE, key);
    }
  }
};

// The controls visible on each page before the installation, in the order of the page.
const int kAlwaysVisible[] = {kCancelButton};
struct PageView {
  int page;
  std::vector<int> shown;
  std::vector<int> hidden;
};
const PageView kPages[] = {
    {1, {kWelcomePanel, kSideImage, kNextButton}, {kHeaderPanel, kBackButton, kInstallButton}},
    {2, {kHeaderPanel, kLicencePanel, kBackButton, kNextButton}, {kWelcomePanel, kSideImage}},
    {3, {kHeaderPanel, kSettingsPanel, kBackButton, kNextButton}, {kLicencePanel}},
    {4, {kHeaderPanel, kInformationPanel, kBackButton, kNextButton}, {kSettingsPanel}},
    {5, {kFinishPanel, kSideImage, kBackButton, kInstallButton},
     {kHeaderPanel, kNextButton, kInformationPanel}},
};

void ExpectPage(const WindowDriver& wizard, int page) {
  SCOPED_TRACE("page " + std::to_string(page));
  for (const PageView& view : kPages) {
    if (view.page != page) continue;
    for (int number : view.shown) EXPECT_TRUE(wizard.Visible(number)) << "control " << number;
    for (int number : view.hidden) EXPECT_FALSE(wizard.Visible(number)) << "control " << number;
  }
  for (int number : kAlwaysVisible) EXPECT_TRUE(wizard.Visible(number)) << "control " << number;
}

TEST(Wizard, WalksThePagesInstallsAndFinishes) {
  const std::string tag = Tag();
  const std::string guid = "{" + tag + "-walk}";
  TestInstaller installer("wizard-walk");
  const std::string dir = installer.ProgramDir();
  const std::string afterMarker = installer.folder() + "after.txt";
  const std::string program = tag + "Walk.exe";
  const std::string whileProgram = tag + "While.exe";
  Leftovers leftovers({ResolveFolder(0) + tag + " Walk.lnk"},
                      {ResolveFolder(2) + tag + "Menu\\"},
                      {kUninstallKey + guid, "SOFTWARE\\Kestravon\\" + guid});
  installer.SetSetupIni(
      "[Settings]\r\nProgExe=" + program + "\r\nDefaultDir=%ProgramFiles%\\Vendor\\" + tag +
      "\r\n[Info]\r\nTitel=Walk Tool\r\nVersion=2.0\r\nGUID=" + guid +
      "\r\nPrgSize=3 MB\r\nDate=2026-12-01\r\nAuthor=Walk Team\r\nEMail=walk@example.com\r\n"
      "Web=https://example.com/walk\r\n"
      "[StartMenue]\r\nDefaultDir=" + tag + "Menu\r\nProgLink=" + tag + " Walk\r\n"
      "[Task]\r\nDesktop=1\r\nStartMenu=1\r\nStartProg=1\r\n"
      "[UserTask]\r\nWhileSetup=" + whileProgram + "\r\nWhileParam=--kv-helper=sleep:60000\r\n"
      "AfterSetup=after.bat\r\n");
  installer.AddSetupFile("licence.txt", "Licence terms of the walk.\r\n");
  installer.AddSetupFile("readme.txt", "Read me first.\r\n");
  installer.AddSetupFile("after.bat", "@echo %InstallDir%>\"" + afterMarker + "\"\r\n");
  installer.AddSetupHelper(whileProgram);
  installer.AddProductHelper(program);
  installer.AddProductFile("data\\notes.txt", std::string(200000, 'n'));
  installer.SetEnvironment("KV_HELPER_ROLE", "record");
  ASSERT_TRUE(installer.Build()) << installer.error();

  auto run = installer.Start("\"/P:" + dir + "\"");
  ASSERT_TRUE(run->started());
  HWND window = run->WaitForWindow(" Walk Tool 2.0");
  ASSERT_NE(window, nullptr) << "the wizard opens without switches";
  WindowDriver wizard(window);

  // The first view.
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 335);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_FALSE(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  ExpectPage(wizard, 1);
  for (int hidden : {kInformationPanel, kLicencePanel, kSettingsPanel, kFinishPanel,
                     kRunProgramCheck, kProgressBar, kFinishButton})
    EXPECT_FALSE(wizard.Visible(hidden)) << "control " << hidden;
  EXPECT_TRUE(wizard.Visible(kHomepageLink));
  EXPECT_EQ(wizard.Text(kHomepageLink), "https://example.com/walk");
  EXPECT_EQ(wizard.Text(kWelcomeTitle), "Welcome to the installation of\n'Walk Tool'");
  EXPECT_EQ(wizard.Text(kWelcomeText),
            "Kestravon will now install 'Walk Tool' version 2.0 on your computer.\n\n"
            "Click 'Next' to continue installation.\n\n"
            "Please close all other applications before continuing.");
  EXPECT_EQ(wizard.Text(kNextButton), "Next >");
  EXPECT_EQ(wizard.Text(kBackButton), "< Back");
  EXPECT_EQ(wizard.Text(kStatusLine), "Required disk space: 3 MB");
  EXPECT_TRUE(WaitUntil([&] { return IsProcessNameRunning(whileProgram); }))
      << "WhileSetup runs while the wizard is open";
  SaveWindowScreenshot(window, "wizard-1-welcome");

  // Page 2: Next follows the licence options, decline first.
  wizard.Click(kNextButton);
  ExpectPage(wizard, 2);
  EXPECT_EQ(wizard.Text(kHeaderTitle), "Licence Agreement");
  EXPECT_TRUE(wizard.Checked(kDeclineOption));
  EXPECT_FALSE(wizard.Enabled(kNextButton));
  wizard.Click(kAcceptOption);
  EXPECT_TRUE(wizard.Enabled(kNextButton));
  wizard.Click(kDeclineOption);
  EXPECT_FALSE(wizard.Enabled(kNextButton));
  wizard.Click(kAcceptOption);
  SaveWindowScreenshot(window, "wizard-2-licence");

  // Page 3: the proposed settings.
  wizard.Click(kNextButton);
  ExpectPage(wizard, 3);
  EXPECT_EQ(wizard.Text(kHeaderTitle), "Setup Settings");
  EXPECT_EQ(wizard.Text(kProgramFolderField), dir);
  EXPECT_EQ(wizard.Text(kStartMenuField), tag + "Menu");
  EXPECT_TRUE(wizard.Checked(kDesktopIconCheck));
  SaveWindowScreenshot(window, "wizard-3-settings");

  // Page 4, page 5, and back and forth once.
  wizard.Click(kNextButton);
  ExpectPage(wizard, 4);
  EXPECT_EQ(wizard.Text(kHeaderTitle), "Information");
  SaveWindowScreenshot(window, "wizard-4-information");
  wizard.Click(kNextButton);
  ExpectPage(wizard, 5);
  wizard.Click(kBackButton);
  ExpectPage(wizard, 4);
  wizard.Click(kNextButton);
  ExpectPage(wizard, 5);
  SaveWindowScreenshot(window, "wizard-5-ready");

  // The installation.
  wizard.Press(kInstallButton);
  ASSERT_TRUE(WaitUntil([&] { return wizard.Visible(kFinishButton); }, 60000));
  SaveWindowScreenshot(window, "wizard-5-installed");
  EXPECT_FALSE(wizard.Visible(kCancelButton));
  EXPECT_FALSE(wizard.Visible(kBackButton));
  EXPECT_FALSE(wizard.Visible(kInstallButton));
  EXPECT_FALSE(wizard.Visible(kProgressBar));
  EXPECT_FALSE(wizard.Visible(kFinishMessage));
  EXPECT_EQ(wizard.Text(kStatusLine), "Installation completed");
  const std::vector<std::string> expectedLines = {
      "Walk Tool  -  Version 2.0   (2026-12-01)",
      "\xA9 Walk Team   ( walk@example.com )",
      "",
      "Copy Program Files   -->   *** Completed ***",
      "",
      "Create Desktop Icon",
      "Create Startmenu Shortcuts",
      "Create additional Links",
  };
  EXPECT_EQ(wizard.ListLines(kProgressList), expectedLines);
  const int total = static_cast<int>(FileSizeOf(dir + program) + 200000);
  EXPECT_EQ(wizard.ProgressMaximum(kProgressBar), total);
  EXPECT_EQ(wizard.ProgressPosition(kProgressBar), total);
  EXPECT_TRUE(wizard.Visible(kRunProgramCheck));
  EXPECT_TRUE(wizard.Checked(kRunProgramCheck)) << "StartProg=1 ticks it";

  // What the installation made.
  EXPECT_EQ(ReadFileText(dir + "data\\notes.txt").size(), 200000u);
  EXPECT_TRUE(FileExists(dir + "uninstall.dat"));
  EXPECT_TRUE(FileExists(ResolveFolder(0) + tag + " Walk.lnk"));
  EXPECT_TRUE(FileExists(ResolveFolder(2) + tag + "Menu\\" + tag + " Walk.lnk"));
  const std::string settings = "SOFTWARE\\Kestravon\\" + guid;
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "InstallDir"), dir);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "StartMenu"), tag + "Menu\\");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "DesktopIcon"), "1");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey + guid, "DisplayName"), "Walk Tool  2.0");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey + guid, "DisplayIcon"), dir + program);

  // Finish ends WhileSetup, runs AfterSetup and starts the installed program.
  wizard.Click(kFinishButton);
  EXPECT_EQ(run->WaitExit(), 0);
  EXPECT_TRUE(WaitUntil([&] { return FileExists(dir + "helper-record.txt"); }))
      << "the ticked box starts the program";
  EXPECT_TRUE(WaitUntil([&] { return !IsProcessNameRunning(whileProgram); }));
  EXPECT_EQ(ReadFileText(afterMarker), dir + "\r\n");
  EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0) << "the temporary folder is removed";

  // A second run proposes what the first one chose, and Cancel ends it without AfterSetup.
  DeleteFileA(afterMarker.c_str());
  auto again = installer.Start();
  HWND second = again->WaitForWindow(" Walk Tool 2.0");
  ASSERT_NE(second, nullptr);
  WindowDriver secondWizard(second);
  secondWizard.Click(kNextButton);
  secondWizard.Click(kAcceptOption);
  secondWizard.Click(kNextButton);
  EXPECT_EQ(secondWizard.Text(kProgramFolderField), dir);
  EXPECT_EQ(secondWizard.Text(kStartMenuField), tag + "Menu\\");
  secondWizard.Click(kCancelButton);
  EXPECT_EQ(again->WaitExit(), 0);
  EXPECT_FALSE(FileExists(afterMarker)) << "Cancel runs no AfterSetup";
  EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0);
}

}  // namespace
