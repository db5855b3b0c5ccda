// The wizard of real installers built with kvpack.exe, driven under Wine as a user drives it:
// the window and its controls are found by their numbers, buttons are clicked, fields typed into
// and left, and what the installer shows and installs is read back.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/uninstall_exit_codes.h"
#include "install/folders.h"
#include "installer_builder.h"
#include "platform/running_programs.h"
#include "program_run.h"
#include "setup/exit_codes.h"
#include "run_program.h"
#include "test_paths.h"
#include "win32_helpers.h"
#include "wizard/wizard_window.h"

namespace {

// Joined with a GUID in braces to name a product's uninstall entry. The tests read it under
// HKEY_LOCAL_MACHINE.
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// SmallProduct adds its own name to this tag, so the products of one test process still differ
// from each other.
std::string Tag() { return "KvWizard" + std::to_string(GetCurrentProcessId()); }

// "<missing>" makes a failed comparison show that the value is absent, which an empty result could
// not tell apart from an empty value.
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
  // Deleting what is absent does nothing, so Remove can run both before anything exists and again
  // afterwards. Each key is removed under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. The walk test
  // reads the settings key under the first and the uninstall entry under the second.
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
// Controls in neither list are not checked on that page, so they may be in either state there.
struct PageView {
  int page;
  std::vector<int> shown;
  std::vector<int> hidden;
};
// Pages 1 and 5 show the side image and no header, and pages 2 to 4 show the header. Only page 5
// shows Install, and page 5 hides Next.
const PageView kPages[] = {
    {1, {kWelcomePanel, kSideImage, kNextButton}, {kHeaderPanel, kBackButton, kInstallButton}},
    {2, {kHeaderPanel, kLicencePanel, kBackButton, kNextButton}, {kWelcomePanel, kSideImage}},
    {3, {kHeaderPanel, kSettingsPanel, kBackButton, kNextButton}, {kLicencePanel}},
    {4, {kHeaderPanel, kInformationPanel, kBackButton, kNextButton}, {kSettingsPanel}},
    {5, {kFinishPanel, kSideImage, kBackButton, kInstallButton},
     {kHeaderPanel, kNextButton, kInformationPanel}},
};

// Only the entry with the matching page number is checked. A page missing from kPages gets only
// the Cancel check. SCOPED_TRACE adds the page number to every failure inside.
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
  // The link name comes from ProgLink and the menu folder from [StartMenue] DefaultDir. The second
  // key is where the installer keeps the choices a later run proposes again.
  Leftovers leftovers({ResolveFolder(0) + tag + " Walk.lnk"},
                      {ResolveFolder(2) + tag + "Menu\\"},
                      {kUninstallKey + guid, "SOFTWARE\\Kestravon\\" + guid});
  // The [Info] values turn up later in the wizard. PrgSize appears in the status line, Web as the
  // homepage link, and Titel, Version, Author and EMail in the progress list. The language file
  // lies in the subfolder that Language names.
  installer.SetSetupIni(
      "[Settings]\r\nLanguage=lng\\Walk.lng\r\nProgExe=" + program +
      "\r\nDefaultDir=%ProgramFiles%\\Vendor\\" + tag +
      "\r\n[Info]\r\nTitel=Walk Tool\r\nVersion=2.0\r\nGUID=" + guid +
      "\r\nPrgSize=3 MB\r\nDate=2026-12-01\r\nAuthor=Walk Team\r\nEMail=walk@example.com\r\n"
      "Web=https://example.com/walk\r\n"
      "[StartMenue]\r\nDefaultDir=" + tag + "Menu\r\nProgLink=" + tag + " Walk\r\n"
      "[Task]\r\nDesktop=1\r\nStartMenu=1\r\nStartProg=1\r\n"
      "[UserTask]\r\nWhileSetup=" + whileProgram + "\r\nWhileParam=--kv-helper=sleep:60000\r\n"
      "AfterSetup=after.bat\r\n");
  installer.AddSetupFile("lng\\Walk.lng", "[Buttons]\r\nBack=Back\r\n");
  // Same base name as the language file, with .upd. Its text is found installed below kvIUpd after
  // the installation.
  installer.AddSetupFile("lng\\Walk.upd", "updater texts");
  installer.AddSetupFile("licence.txt", "Licence terms of the walk.\r\n");
  installer.AddSetupFile("readme.txt", "Read me first.\r\n");
  installer.AddSetupFile("after.bat", "@echo %InstallDir%>\"" + afterMarker + "\"\r\n");
  // The WhileSetup program comes from the setup package, while the ProgExe helper is installed as
  // a product file.
  installer.AddSetupHelper(whileProgram);
  installer.AddProductHelper(program);
  installer.AddProductFile("data\\notes.txt", std::string(200000, 'n'));
  // With this role, a started helper leaves a helper-record.txt, which the checks below wait for.
  installer.SetEnvironment("KV_HELPER_ROLE", "record");
  ASSERT_TRUE(installer.Build()) << installer.error();

  // The quotes keep a folder with spaces as one argument. Page 3 shows this folder unchanged.
  auto run = installer.Start("\"/P:" + dir + "\"");
  ASSERT_TRUE(run->started());
  // The window title is the title and version after a leading space.
  HWND window = run->WaitForWindow(" Walk Tool 2.0");
  ASSERT_NE(window, nullptr) << "the wizard opens without switches";
  WindowDriver wizard(window);

  // The first view.
  RECT client;
  GetClientRect(window, &client);
  // The unscaled client size. kLayout places every control inside this 480 by 335 area.
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 335);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  // A caption, but no system menu, sizing frame, or minimise and maximise boxes.
  EXPECT_FALSE(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  ExpectPage(wizard, 1);
  // Controls that kPages does not cover on page 1 but that must not show before their pages.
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
  // Decline starts ticked, so Next stays disabled until Accept is chosen, and goes disabled again
  // with Decline.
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
  // On a first run the proposal has no trailing backslash. The saved value has one, which is why
  // the second run below shows it with a backslash.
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
  // Finish appears only when copying has ended. The wait allows up to 60 seconds.
  ASSERT_TRUE(WaitUntil([&] { return wizard.Visible(kFinishButton); }, 60000));
  SaveWindowScreenshot(window, "wizard-5-installed");
  // Once installed, Cancel, Back, Install and the bar are hidden. Finish takes Cancel's place, as
  // kLayout gives both the same rectangle.
  EXPECT_FALSE(wizard.Visible(kCancelButton));
  EXPECT_FALSE(wizard.Visible(kBackButton));
  EXPECT_FALSE(wizard.Visible(kInstallButton));
  EXPECT_FALSE(wizard.Visible(kProgressBar));
  EXPECT_FALSE(wizard.Visible(kFinishMessage));
  EXPECT_EQ(wizard.Text(kStatusLine), "Installation completed");
  // The spacing, the blank lines and the order of the shortcut lines are compared character for
  // character.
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
  // The bar counts the bytes of the product package's files, the uninstaller among them.
  const int total = static_cast<int>(FileSizeOf(dir + program) + 200000 +
                                     FileSizeOf(dir + "uninstall.exe") +
                                     FileSizeOf(dir + "uninstall.lst"));
  EXPECT_EQ(wizard.ProgressMaximum(kProgressBar), total);
  EXPECT_EQ(wizard.ProgressPosition(kProgressBar), total);
  EXPECT_TRUE(wizard.Visible(kRunProgramCheck));
  EXPECT_TRUE(wizard.Checked(kRunProgramCheck)) << "StartProg=1 ticks it";

  // What the installation made.
  EXPECT_EQ(ReadFileText(dir + "data\\notes.txt").size(), 200000u);
  EXPECT_EQ(ReadFileText(dir + "kvIUpd\\raVAzuvavi.lng"), "updater texts");
  EXPECT_TRUE(FileExists(dir + "uninstall.dat"));
  EXPECT_TRUE(FileExists(ResolveFolder(0) + tag + " Walk.lnk"));
  EXPECT_TRUE(FileExists(ResolveFolder(2) + tag + "Menu\\" + tag + " Walk.lnk"));
  const std::string settings = "SOFTWARE\\Kestravon\\" + guid;
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "InstallDir"), dir);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "StartMenu"), tag + "Menu\\");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, settings, "DesktopIcon"), "1");
  // Two spaces separate the title from the version.
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey + guid, "DisplayName"), "Walk Tool  2.0");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey + guid, "DisplayIcon"), dir + program);

  // Finish ends WhileSetup, runs AfterSetup and starts the installed program.
  wizard.Click(kFinishButton);
  // Finish without Cancel ends with exit code 0.
  EXPECT_EQ(run->WaitExit(), 0);
  EXPECT_TRUE(WaitUntil([&] { return FileExists(dir + "helper-record.txt"); }))
      << "the ticked box starts the program";
  EXPECT_TRUE(WaitUntil([&] { return !IsProcessNameRunning(whileProgram); }));
  EXPECT_EQ(ReadFileText(afterMarker), dir + "\r\n");
  // Even with a setup program still running during the wizard, nothing is left in the temporary
  // folder.
  EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0) << "the temporary folder is removed";

  // A second run proposes what the first one chose, and Cancel ends it without AfterSetup.
  DeleteFileA(afterMarker.c_str());
  // No /P this time: the folder shown on page 3 comes from what the first run saved.
  auto again = installer.Start();
  HWND second = again->WaitForWindow(" Walk Tool 2.0");
  ASSERT_NE(second, nullptr);
  WindowDriver secondWizard(second);
  secondWizard.Click(kNextButton);
  secondWizard.Click(kAcceptOption);
  secondWizard.Click(kNextButton);
  EXPECT_EQ(secondWizard.Text(kProgramFolderField), dir);
  EXPECT_EQ(secondWizard.Text(kStartMenuField), tag + "Menu\\");
  secondWizard.Press(kCancelButton);
  EXPECT_EQ(again->WaitExit(), kExitCancelled);
  EXPECT_FALSE(FileExists(afterMarker)) << "Cancel runs no AfterSetup";
  EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0);

  // What the wizard installed, its uninstaller removes again, started as the system's programs
  // list starts it.
  const std::string command = RegText(HKEY_LOCAL_MACHINE, kUninstallKey + guid, "UninstallString");
  EXPECT_EQ(RunUninstaller(command + " /Q", installer.TempDir()).exitCode, kUninstallRemoved);
  // Only the file the started program wrote stays: the installation did not make it.
  EXPECT_TRUE(WaitUntil([&] { return CountFolderEntries(dir) == 1; }, 20000));
  EXPECT_TRUE(FileExists(dir + "helper-record.txt"));
  EXPECT_FALSE(FileExists(ResolveFolder(0) + tag + " Walk.lnk"));
  EXPECT_FALSE(FolderExists(ResolveFolder(2) + tag + "Menu\\"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + guid));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, settings));
}

// A small product whose wizard the tests below open: ProgExe is a program that records being
// started, AfterSetup leaves a marker, WhileSetup runs until it is ended. `keys` add to or
// replace keys of its setup.ini, as group, key, value.
using IniKeys = std::vector<std::array<std::string, 3>>;
// Members are initialised in declaration order: tag, name, guid, installer, afterMarker,
// whileProgram. guid needs tag, and afterMarker needs installer, so reordering the fields would
// break the constructor.
struct SmallProduct {
  std::string tag = Tag();
  std::string name;
  std::string guid;
  TestInstaller installer;
  std::string afterMarker;
  std::string whileProgram;

  SmallProduct(const std::string& name, const IniKeys& keys,
               const std::vector<std::pair<std::string, std::string>>& setupFiles = {})
      : name(name), guid("{" + tag + "-" + name + "}"), installer("wizard-" + name),
        afterMarker(installer.folder() + "after.txt"), whileProgram(tag + name + "While.exe") {
    // The defaults have no [Task] group, so Desktop, StartMenu and StartProg are absent unless
    // `keys` add them.
    std::map<std::string, std::map<std::string, std::string>> ini = {
        {"Settings", {{"ProgExe", "Tool.exe"}, {"DefaultDir", "%ProgramFiles%" + tag + "\\Tool"}}},
        {"Info", {{"Titel", "Small " + name}, {"GUID", guid}}},
        {"StartMenue", {{"DefaultDir", "Vendor\\Menu"}}},
        {"UserTask", {{"AfterSetup", "after.bat"}, {"WhileSetup", whileProgram},
                      {"WhileParam", "--kv-helper=sleep:60000"}}},
    };
    // Same group and key replace a default, and new ones are added. std::map sorts groups and
    // keys, so {"Task", "StartMenu", "1"} yields a [Task] group between [StartMenue] and
    // [UserTask].
    for (const auto& [group, key, value] : keys) ini[group][key] = value;
    std::string text;
    for (const auto& [group, values] : ini) {
      text += "[" + group + "]\r\n";
      for (const auto& [key, value] : values) text += key + "=" + value + "\r\n";
    }
    installer.SetSetupIni(text);
    installer.AddSetupFile("after.bat", "@echo after>\"" + afterMarker + "\"\r\n");
    installer.AddSetupHelper(whileProgram);
    // Extra setup files, such as licence.txt or readme.txt, decide which optional pages the wizard
    // shows.
    for (const auto& [file, content] : setupFiles) installer.AddSetupFile(file, content);
    installer.AddProductHelper("Tool.exe");
    installer.SetEnvironment("KV_HELPER_ROLE", "record");
  }
  // Only the registry is cleaned here. Shortcuts made by a test are removed by that test itself.
  ~SmallProduct() {
    DeleteRegTree(HKEY_CURRENT_USER, "SOFTWARE\\Kestravon\\" + guid);
    DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey + guid);
  }

  // Builds the installer (once), starts it and waits for its wizard: the window, or null.
  HWND Open(std::unique_ptr<InstallerProcess>& run, const std::string& arguments = "",
            DWORD timeoutMs = 30000) {
    // Build runs only until it first succeeds. After a failure built_ stays false, so every later
    // Open tries again and reports again. Files added to the installer after construction count
    // only if added before the first Open.
    if (!built_ && !(built_ = installer.Build())) {
      ADD_FAILURE() << installer.error();
      return nullptr;
    }
    // Replaces whatever process `run` held before, so one product can be opened several times in a
    // row.
    run = installer.Start(arguments);
    // The title begins with a space, then "Small " and the product's name.
    return run->WaitForWindow(" Small " + name, timeoutMs);
  }

 private:
  bool built_ = false;
};

// The page shown now, told by what is visible.
int CurrentPage(const WindowDriver& wizard) {
  if (wizard.Visible(kWelcomePanel)) return 1;
  if (wizard.Visible(kLicencePanel)) return 2;
  if (wizard.Visible(kSettingsPanel)) return 3;
  if (wizard.Visible(kInformationPanel)) return 4;
  if (wizard.Visible(kFinishPanel)) return 5;
  return 0;
}

// The pictures of the README come from this walk through the demo product.
TEST(Wizard, DemoSetupWalksToFinish) {
  // The same GUID names the settings key read back below, so Leftovers and the checks agree.
  const std::string guid = "{5E0C7A52-3D1B-4F8E-A6C4-90B2D7E1F348}";
  Leftovers leftovers({ResolveFolder(0) + "Kestravon Demo.lnk"},
                      {ResolveFolder(2) + "Kestravon Demo\\"},
                      {kUninstallKey + guid, "SOFTWARE\\Kestravon\\" + guid});
  TestInstaller installer("wizard-demo");
  const std::string product = installer.folder() + "product\\";
  // The demo's product files are copied into the test folder, and the built demo program is put
  // among them.
  ASSERT_TRUE(CopyFolderTree(SourceDir() + "examples\\demo\\product\\", product));
  ASSERT_TRUE(CopyFileA((BuildDir() + "examples\\DemoApp.exe").c_str(),
                        (product + "DemoApp.exe").c_str(), FALSE));
  // Builds from the demo's own setup folder instead of a generated setup.ini.
  ASSERT_TRUE(installer.BuildFrom(SourceDir() + "examples\\demo\\setup\\", product))
      << installer.error();
  const std::string dir = installer.ProgramDir();
  auto run = installer.Start("\"/P:" + dir + "\"");
  HWND window = run->WaitForWindow(" Kestravon Demo 1.0");
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  // Lets the window finish drawing before the screenshot.
  wizard.Settle();
  SaveWindowScreenshot(window, "demo-1-welcome");
  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 2);
  wizard.Click(kAcceptOption);
  SaveWindowScreenshot(window, "demo-2-licence");
  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 3);
  SaveWindowScreenshot(window, "demo-3-settings");
  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 4);
  SaveWindowScreenshot(window, "demo-4-information");
  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 5);
  SaveWindowScreenshot(window, "demo-5-ready");
  wizard.Press(kInstallButton);
  ASSERT_TRUE(WaitUntil([&] { return wizard.Visible(kFinishButton); }, 60000));
  // The box starts clear here. Clicking it ticks it, so Finish starts the demo program.
  EXPECT_FALSE(wizard.Checked(kRunProgramCheck)) << "the demo does not ask to start itself";
  wizard.Click(kRunProgramCheck);
  SaveWindowScreenshot(window, "demo-5-installed");
  wizard.Press(kFinishButton);
  EXPECT_EQ(run->WaitExit(), kExitInstalled);

  // What was installed, and the demo program the ticked box started.
  for (const char* file : {"DemoApp.exe", "readme.txt", "help\\DemoApp.txt",
                           "help\\images\\window.bmp", "uninstall.exe", "uninstall.dat"})
    EXPECT_TRUE(FileExists(dir + file)) << file;
  EXPECT_TRUE(FileExists(ResolveFolder(0) + "Kestravon Demo.lnk"));
  EXPECT_TRUE(FileExists(ResolveFolder(2) + "Kestravon Demo\\Kestravon Demo.lnk"));
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, "SOFTWARE\\Kestravon\\" + guid, "InstallDir"), dir);
  HWND demo = nullptr;
  // The installed demo is found by its window class and title, then closed so it does not outlive
  // the test.
  EXPECT_TRUE(WaitUntil([&] {
    demo = FindWindowA("KestravonDemoApp", "Kestravon Demo");
    return demo != nullptr;
  }));
  if (demo) PostMessageA(demo, WM_CLOSE, 0, 0);
}

// Pages 2 and 4 exist only with licence.txt and readme.txt respectively. Next and Back skip a
// missing page in both directions.
TEST(Wizard, PagesWithoutTheirTextsAreSkippedBothWays) {
  struct Case {
    const char* name;
    bool licence, readme;
    std::vector<int> pages;  // from the welcome page to the last, by Next
  };
  const Case cases[] = {
      {"none", false, false, {1, 3, 5}},
      {"licence", true, false, {1, 2, 3, 5}},
      {"readme", false, true, {1, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> files;
    if (c.licence) files.emplace_back("licence.txt", "Terms");
    if (c.readme) files.emplace_back("readme.txt", "Notes");
    SmallProduct product(std::string("skip-") + c.name, {}, files);
    std::unique_ptr<InstallerProcess> run;
    HWND window = product.Open(run);
    ASSERT_NE(window, nullptr);
    WindowDriver wizard(window);
    std::vector<int> forward{CurrentPage(wizard)};
    // The cap of 8 stops the loop if Next never reaches page 5, and the comparison then fails.
    while (CurrentPage(wizard) != 5 && forward.size() < 8) {
      // Next stays disabled on page 2 until Accept is chosen.
      if (CurrentPage(wizard) == 2) wizard.Click(kAcceptOption);
      wizard.Click(kNextButton);
      forward.push_back(CurrentPage(wizard));
    }
    EXPECT_EQ(forward, c.pages);
    std::vector<int> backward{CurrentPage(wizard)};
    while (CurrentPage(wizard) != 1 && backward.size() < 8) {
      wizard.Click(kBackButton);
      backward.push_back(CurrentPage(wizard));
    }
    EXPECT_EQ(backward, std::vector<int>(c.pages.rbegin(), c.pages.rend()));
    // Next must work again after walking Back, even though page 2 disabled it at times.
    EXPECT_TRUE(wizard.Enabled(kNextButton)) << "back on the welcome page, Next is usable";
    wizard.Press(kCancelButton);
    EXPECT_EQ(run->WaitExit(), kExitCancelled);
  }
}

// StartMenu=1 makes the start-menu field, its Change button and the no-start-menu box appear on
// page 3.
TEST(Wizard, FoldersTypedOnTheSettingsPage) {
  SmallProduct product("fields", {{"Task", "StartMenu", "1"}});
  std::unique_ptr<InstallerProcess> run;
  HWND window = product.Open(run);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 3);

  // Leaving the program folder field adds the product's subfolder unless the text holds it.
  struct Typed {
    const char* typed;
    const char* shown;
  };
  // Each text is typed and the field left. "C:\Apps" and "C:\Apps\" both become "C:\Apps\Tool".
  // "D:\Tools\Old" contains "Tool" in "Tools", so nothing is added. An empty field becomes
  // "\Tool".
  for (const Typed& t : {Typed{"C:\\Apps", "C:\\Apps\\Tool"}, Typed{"C:\\Apps\\", "C:\\Apps\\Tool"},
                         Typed{"C:\\Apps\\Tool", "C:\\Apps\\Tool"},
                         Typed{"D:\\Tools\\Old", "D:\\Tools\\Old"},
                         Typed{"", "\\Tool"}}) {
    wizard.Type(kProgramFolderField, t.typed);
    EXPECT_EQ(wizard.Text(kProgramFolderField), t.shown) << "typed " << t.typed;
  }

  // The start menu field: emptied it gets its proposal back, another folder gets the product's
  // folder appended, one that holds the proposal stays.
  EXPECT_EQ(wizard.Text(kStartMenuField), "Vendor\\Menu");
  // With the proposal "Vendor\Menu": empty text restores it, "Games" becomes "Games\Vendor\Menu",
  // and "Mine\Vendor\Menu" already holds it and stays.
  for (const Typed& t : {Typed{"", "Vendor\\Menu"}, Typed{"Games", "Games\\Vendor\\Menu"},
                         Typed{"Mine\\Vendor\\Menu", "Mine\\Vendor\\Menu"}}) {
    wizard.Type(kStartMenuField, t.typed);
    EXPECT_EQ(wizard.Text(kStartMenuField), t.shown) << "typed " << t.typed;
  }

  // The no-start-menu box disables the field and its Change button while it is ticked.
  EXPECT_TRUE(wizard.Visible(kNoStartMenuCheck));
  wizard.Click(kNoStartMenuCheck);
  EXPECT_FALSE(wizard.Enabled(kStartMenuField));
  EXPECT_FALSE(wizard.Enabled(kStartMenuChange));
  wizard.Click(kNoStartMenuCheck);
  EXPECT_TRUE(wizard.Enabled(kStartMenuField));
  EXPECT_TRUE(wizard.Enabled(kStartMenuChange));
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
}

TEST(Wizard, EmptyProductSubfolderOnlyAddsTheBackslash) {
  // DefaultDir is only the placeholder, with no subfolder below it.
  SmallProduct product("nosub", {{"Settings", "DefaultDir", "%ProgramFiles%"}});
  std::unique_ptr<InstallerProcess> run;
  HWND window = product.Open(run);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  wizard.Click(kNextButton);
  wizard.Type(kProgramFolderField, "C:\\Apps");
  // The empty subfolder leaves only the backslash: "C:\Apps" becomes "C:\Apps\".
  EXPECT_EQ(wizard.Text(kProgramFolderField), "C:\\Apps\\");
  EXPECT_FALSE(wizard.Visible(kStartMenuField)) << "StartMenu=0 hides the start menu controls";
  EXPECT_FALSE(wizard.Visible(kNoStartMenuCheck));
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
}

TEST(Wizard, CancelOnEveryPageEndsWithoutAfterSetup) {
  // The licence and readme files make all five pages exist, so every page from 1 to 5 can be
  // reached.
  SmallProduct product("cancel", {}, {{"licence.txt", "Terms"}, {"readme.txt", "Notes"}});
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    // Removes the marker a previous page's run might have left, so each page's check stands alone.
    DeleteFileA(product.afterMarker.c_str());
    std::unique_ptr<InstallerProcess> run;
    HWND window = product.Open(run);
    ASSERT_NE(window, nullptr);
    WindowDriver wizard(window);
    // WhileSetup must be running before Cancel; otherwise the check below could pass without
    // Cancel having ended it.
    ASSERT_TRUE(WaitUntil([&] { return IsProcessNameRunning(product.whileProgram); }));
    // Page 2 needs Accept before Next moves on.
    while (CurrentPage(wizard) < page) {
      if (CurrentPage(wizard) == 2) wizard.Click(kAcceptOption);
      wizard.Click(kNextButton);
    }
    ASSERT_EQ(CurrentPage(wizard), page);
    wizard.Press(kCancelButton);
    EXPECT_EQ(run->WaitExit(), kExitCancelled);
    // The installer waits for AfterSetup before it ends, so its absence now is final.
    EXPECT_FALSE(FileExists(product.afterMarker));
    EXPECT_FALSE(IsProcessNameRunning(product.whileProgram)) << "Cancel ends WhileSetup";
    EXPECT_EQ(CountFolderEntries(product.installer.TempDir()), 0);
    // Cancel before the installation creates no program folder at all.
    EXPECT_FALSE(FolderExists(product.installer.ProgramDir()));
  }
}

TEST(Wizard, CloseRequestBeforeTheInstallationCancelsAfterItFinishes) {
  SmallProduct product("close", {{"Task", "StartProg", "1"}});
  const std::string dir = product.installer.ProgramDir();

  // Before: as Cancel, so neither AfterSetup nor the program runs.
  std::unique_ptr<InstallerProcess> before;
  HWND window = product.Open(before, "\"/P:" + dir + "\"");
  ASSERT_NE(window, nullptr);
  // A driver made just for this request. Asking the window to close before the installation counts
  // as Cancel.
  WindowDriver(window).RequestClose();
  EXPECT_EQ(before->WaitExit(), kExitCancelled);
  EXPECT_FALSE(FileExists(product.afterMarker));
  EXPECT_FALSE(FolderExists(dir));

  // After: as Finish with the run box as it stands.
  std::unique_ptr<InstallerProcess> after;
  // Open again on the same product. The installer was already built by the first Open.
  window = product.Open(after, "\"/P:" + dir + "\"");
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  // Without licence or readme the pages run 1, 3, 5, so two clicks on Next reach the Install
  // button.
  wizard.Click(kNextButton);
  wizard.Click(kNextButton);
  wizard.Press(kInstallButton);
  ASSERT_TRUE(WaitUntil([&] { return wizard.Visible(kFinishButton); }, 60000));
  EXPECT_TRUE(wizard.Checked(kRunProgramCheck));
  wizard.RequestClose();
  // Closing after the installation counts as Finish, so the exit code is 0 and AfterSetup and the
  // ticked program both run.
  EXPECT_EQ(after->WaitExit(), 0);
  EXPECT_TRUE(FileExists(product.afterMarker));
  EXPECT_TRUE(WaitUntil([&] { return FileExists(dir + "helper-record.txt"); }));
  EXPECT_FALSE(IsProcessNameRunning(product.whileProgram)) << "Finish ends WhileSetup";
}

TEST(Wizard, ProgramThatIsNoExeIsNeverStartedAndRebootClearsTheRunBox) {
  struct Case {
    const char* name;
    IniKeys keys;
    bool desktopBoxShown;
    bool runBoxShown;
    bool runBoxTicked;
  };
  // Each case builds its own product with the keys it lists. All three have no licence or readme,
  // so two clicks on Next reach page 5.
  const Case cases[] = {
      // A document as ProgExe: the desktop box is hidden but still decides the shortcut.
      {"doc",
       {{"Settings", "ProgExe", "Tool.txt"}, {"Task", "StartProg", "1"}, {"Task", "Desktop", "1"}},
       false, false, false},
      {"reboot", {{"Task", "StartProg", "1"}, {"Task", "Reboot", "1"}}, true, true, false},
      {"start", {{"Task", "StartProg", "1"}}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallProduct product(std::string("exe-") + c.name, c.keys);
    // Must happen before Open, since Open builds the installer only once.
    product.installer.AddProductFile("Tool.txt", "a document");    const std::string dir = product.installer.ProgramDir();
    std::unique_ptr<InstallerProcess> run;
    HWND window = product.Open(run, "\"/P:" + dir + "\"");
    ASSERT_NE(window, nullptr);
    WindowDriver wizard(window);
    wizard.Click(kNextButton);
    EXPECT_EQ(wizard.Visible(kDesktopIconCheck), c.desktopBoxShown);
    wizard.Click(kNextButton);
    wizard.Press(kInstallButton);
    ASSERT_TRUE(WaitUntil([&] { return wizard.Visible(kFinishButton); }, 60000));
    EXPECT_EQ(wizard.Visible(kRunProgramCheck), c.runBoxShown);
    EXPECT_EQ(wizard.Checked(kRunProgramCheck), c.runBoxTicked);
    wizard.Press(kFinishButton);
    EXPECT_EQ(run->WaitExit(), 0);
    // Only the document case sets Desktop=1. Its link is named after Titel "Small exe-doc" and is
    // removed here, because SmallProduct cleans only the registry.
    if (std::string(c.name) == "doc") {
      const std::string link = ResolveFolder(0) + "Small exe-doc.lnk";
      EXPECT_TRUE(FileExists(link)) << "the hidden box's state still made the desktop shortcut";
      DeleteFileA(link.c_str());
    }
  }
}

TEST(Wizard, HomepageLinkOpensTheAddressThroughTheUrlHandler) {
  // The address here is a program of the test, which the system's URL handler opens like a
  // document; it records that it was started.
  const std::string opened = MakeTestFolder("wizard-link-opened") + "opened.exe";
  // The helper program is copied under a name of its own, which the record then shows.
  ASSERT_TRUE(CopyFileA(HelperProgramPath().c_str(), opened.c_str(), FALSE));
  // Web holds the copied program's path, so the link's text is that path.
  SmallProduct product("link", {{"Info", "Web", opened}});
  std::unique_ptr<InstallerProcess> run;
  HWND window = product.Open(run);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  EXPECT_EQ(wizard.Text(kHomepageLink), opened);
  wizard.ClickLabel(kHomepageLink);
  // The helper appends to helper-record.txt in the installer's folder. The search looks for the
  // copied program's name in it.
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFileText(product.installer.folder() + "helper-record.txt").find("opened.exe") !=
           std::string::npos;
  }));
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
}

// Every numbered control's place in its parent at 96 DPI, as the wizard's layout gives it.
struct Place {
  int number, x, y, width, height;
};
// Panels sit in the wizard window, and other controls in their panels. Pages 2 to 4 put their
// panels at y = 50 below the 48-pixel header. Back and Next end at 315 and 320. Install overlaps
// Next's place and Finish shares Cancel's, which works only because the pair never show together.
const Place kLayout[] = {
    {kWelcomePanel, 130, 0, 350, 300},    {kWelcomeTitle, 10, 10, 330, 60},
    {kWelcomeText, 10, 80, 330, 120},     {kNoticeLine, 10, 245, 330, 45},
    {kHeaderPanel, 0, 0, 480, 48},        {kHeaderTitle, 10, 10, 415, 15},
    {kHeaderMessage, 20, 25, 405, 15},    {kHeaderIcon, 440, 9, 32, 32},
    {kLicencePanel, 0, 50, 480, 250},     {kLicenceViewer, 10, 10, 455, 190},
    {kAcceptOption, 10, 208, 455, 15},    {kDeclineOption, 10, 227, 455, 15},
    {kSettingsPanel, 0, 50, 480, 250},    {kProgramFolderLabel, 10, 30, 375, 15},
    {kProgramFolderField, 10, 55, 300, 20}, {kProgramFolderChange, 315, 55, 65, 20},
    {kStartMenuLabel, 10, 115, 375, 15},  {kStartMenuField, 10, 140, 175, 20},
    {kStartMenuChange, 190, 140, 65, 20}, {kNoStartMenuCheck, 10, 165, 370, 15},
    {kDesktopIconCheck, 10, 225, 370, 15}, {kInformationPanel, 0, 50, 480, 250},
    {kInformationViewer, 10, 10, 455, 225}, {kFinishPanel, 130, 0, 350, 300},
    {kFinishTitle, 10, 15, 330, 50},      {kFinishMessage, 10, 260, 330, 40},
    {kStatusLine, 10, 75, 330, 15},       {kRunProgramCheck, 10, 245, 330, 15},
    {kProgressList, 10, 100, 330, 130},   {kProgressBar, 10, 245, 330, 20},
    {kHomepageLink, 10, 310, 240, 15},    {kBackButton, 250, 307, 65, 22},
    {kNextButton, 320, 307, 65, 22},      {kInstallButton, 325, 307, 80, 22},
    {kCancelButton, 415, 307, 60, 22},    {kFinishButton, 415, 307, 60, 22},
};

// The vertical pixels per inch of the screen, which the layout and font checks scale by.
int ScreenDpiOfTest() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Every control stands where the layout puts it, scaled by the screen's resolution: within a
// pixel of the 96-DPI place times DPI / 96.
void ExpectLayout(const WindowDriver& wizard) {
  // For example, at 144 DPI the scale is 1.5, so the 480-pixel header panel must measure 720
  // pixels, plus or minus one.
  const double scale = ScreenDpiOfTest() / 96.0;
  RECT client;
  GetClientRect(wizard.window(), &client);
  EXPECT_NEAR(client.right, 480 * scale, 1.0);
  EXPECT_NEAR(client.bottom, 335 * scale, 1.0);
  for (const Place& place : kLayout) {
    SCOPED_TRACE("control " + std::to_string(place.number));
    const RECT r = wizard.RectInParent(place.number);
    EXPECT_NEAR(r.left, place.x * scale, 1.0);
    EXPECT_NEAR(r.top, place.y * scale, 1.0);
    EXPECT_NEAR(r.right - r.left, place.width * scale, 1.0);
    EXPECT_NEAR(r.bottom - r.top, place.height * scale, 1.0);
  }
}

// Runs at 96 DPI and again, by a test entry of its own, in a prefix whose screen has 144 DPI.
TEST(WizardLayout, ControlsScaleWithTheScreenResolution) {
  // The DPI in the name gives the 96 and the 144 runs their own GUID and folders.
  SmallProduct product("layout" + std::to_string(ScreenDpiOfTest()), {{"Task", "StartMenu", "1"}},
                       {{"licence.txt", "Terms"}});
                       std::unique_ptr<InstallerProcess> run;
                       HWND window = product.Open(run);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  ExpectLayout(wizard);

  // Touching controls still touch: the welcome panel meets the side image, and the panels of
  // pages 2 to 4 start two pixels (scaled) below the header.
  EXPECT_EQ(wizard.ScreenRect(kSideImage).right, wizard.ScreenRect(kWelcomePanel).left);

  // The default texts fit their controls at any resolution: measured with the same fonts, none
  // needs more height than its control has.
  struct Fit {
    int number;
    const char* face;
    int points;
    bool bold;
  };
  // Each font's height is negative to ask for that character height in pixels. 9 points at 96 DPI
  // gives -12, and at 144 DPI gives -18.
  HDC screen = GetDC(nullptr);
  for (const Fit& fit : {Fit{kWelcomeTitle, "Arial", 12, true}, Fit{kWelcomeText, "Arial", 9, false},
                         Fit{kProgramFolderLabel, "Arial", 9, true},
                         Fit{kAcceptOption, "Arial", 9, false}}) {
    SCOPED_TRACE("control " + std::to_string(fit.number));
    HFONT font = CreateFontA(-MulDiv(fit.points, ScreenDpiOfTest(), 72), 0, 0, 0,
                             fit.bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             fit.face);
    HGDIOBJ old = SelectObject(screen, font);
    const RECT control = wizard.ClientRect(fit.number);
    // The width is the control's width with height 0. DT_CALCRECT with DT_WORDBREAK then sets
    // bottom to the height the wrapped text needs.
    RECT needed{0, 0, control.right, 0};
    const std::string text = wizard.Text(fit.number);
    DrawTextA(screen, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_LE(needed.bottom, control.bottom) << text;
    // The previous font goes back into the screen DC before the created one is deleted, so no
    // deleted object stays selected.
    SelectObject(screen, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, screen);
  // The screenshot name carries the DPI, so the 96 and 144 runs do not overwrite each other's
  // pictures.
  SaveWindowScreenshot(window, "wizard-dpi" + std::to_string(ScreenDpiOfTest()));
  wizard.Click(kNextButton);
  SaveWindowScreenshot(window, "wizard-dpi" + std::to_string(ScreenDpiOfTest()) + "-licence");
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
}

TEST(Wizard, OddFilesStillGiveAWorkingWizard) {
  // Texts of 10,000 characters wrap and are cut in their controls; nothing moves.
  std::string language;
  const std::string longText(10000, 'W');
  // Group headers are written as they stand, and every key gets the 10,000-character text. For
  // example, "Titel=" becomes "Titel=WWW…W".
  for (const char* entry : {"[Page01]", "Titel=", "Msg1=", "Msg2=", "[Page02]", "Titel=", "Msg=",
                            "AcceptYes=", "[Buttons]", "Next=", "Cancel=", "[Page05]", "Msg="}) {
    language += entry;
    if (entry[0] != '[') language += longText;
    language += "\r\n";
  }
  // 5 << 20 is 5,242,880 bytes.
  const std::string licence = std::string(5 << 20, 'L');  // 5 MB of licence
  // A splash.bmp that is not a bitmap, an empty header.ico and a damaged readme.RTF come with the
  // long texts, all in one product.
  SmallProduct product("odd", {{"Settings", "Language", "Long.lng"}},
                       {{"Long.lng", language},
                        {"splash.bmp", "this is not a bitmap"},
                        {"header.ico", ""},
                        {"licence.txt", licence},
                        {"readme.RTF", "{\\rtf1\\ansi {\\b Bold \\qwerty12345678901234567890 \\'zz} "
                                       "{\\*\\unknown} and plain\\par"}});  const std::string dir = product.installer.ProgramDir();
  std::unique_ptr<InstallerProcess> run;
  HWND window = product.Open(run, "\"/P:" + dir + "\"", 60000);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  wizard.Settle(120000);  // the wizard is prepared once shown: 5 MB of licence take a while
  ExpectLayout(wizard);
  // Each starts at the value its expectation rules out. A call that never wrote its result
  // therefore fails the check instead of passing it.
  DWORD_PTR bitmap = 1, icon = 0;
  SendMessageTimeoutA(wizard.Control(kSideImage), STM_GETIMAGE, IMAGE_BITMAP, 0, SMTO_NORMAL, 5000,
                      &bitmap);
  SendMessageTimeoutA(wizard.Control(kHeaderIcon), STM_GETIMAGE, IMAGE_ICON, 0, SMTO_NORMAL, 5000,
                      &icon);
  EXPECT_EQ(bitmap, 0u) << "a splash.bmp that is no bitmap leaves the side image empty";
  EXPECT_NE(icon, 0u) << "an empty header.ico leaves the built-in icon";
  SaveWindowScreenshot(window, "wizard-long-texts");

  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 2) << "the 5 MB licence is shown";
  wizard.Click(kAcceptOption);
  wizard.Click(kNextButton);
  wizard.Click(kNextButton);
  // Page 4 is checked only if it appears. Reaching page 5 is required either way.
  if (CurrentPage(wizard) == 4) {
    // Whatever the rich-edit control made of the damaged file, it is not shown as raw markup.
    EXPECT_EQ(wizard.Text(kInformationViewer).find("\\rtf"), std::string::npos);
    wizard.Click(kNextButton);
  }
  ASSERT_EQ(CurrentPage(wizard), 5);
  wizard.Press(kInstallButton);
  ASSERT_TRUE(WaitUntil([&] { return wizard.Visible(kFinishButton); }, 60000));
  wizard.Press(kFinishButton);
  EXPECT_EQ(run->WaitExit(), 0);
  EXPECT_TRUE(FileExists(dir + "Tool.exe"));
}

TEST(Wizard, RichTextLicenceWithAnUpperCaseExtension) {
  SmallProduct product("rtf", {}, {{"licence.RTF", "{\\rtf1\\ansi Rich {\\b terms}.\\par}"}});
  std::unique_ptr<InstallerProcess> run;
  HWND window = product.Open(run);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  wizard.Click(kNextButton);
  ASSERT_EQ(CurrentPage(wizard), 2);
  const std::string shown = wizard.Text(kLicenceViewer);
  // The markup is gone: the bold group shows as plain "terms".
  EXPECT_EQ(shown.substr(0, 11), "Rich terms.") << shown;
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
}

TEST(Wizard, ChangeButtonOpensTheSystemsFolderBrowser) {
  SmallProduct product("browse", {});
  // The browser starts at the proposed folder, which must exist to be selected.
  char expanded[MAX_PATH];
  // Mirrors the proposal made from DefaultDir, with a trailing backslash.
  ExpandEnvironmentStringsA(("%ProgramFiles%\\" + product.tag + "\\Tool\\").c_str(), expanded,
                            MAX_PATH);
  const std::string proposed = expanded;
  // CreateDirectoryA makes one level at a time, so the parent goes first. Cutting the six
  // characters "\Tool\" turns "C:\Program Files\KvWizard42\Tool\" into "C:\Program
  // Files\KvWizard42".
  CreateDirectoryA(proposed.substr(0, proposed.size() - 6).c_str(), nullptr);
  CreateDirectoryA(proposed.c_str(), nullptr);
  std::unique_ptr<InstallerProcess> run;
  HWND window = product.Open(run);
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  wizard.Click(kNextButton);
  // A value different from the proposal, so the results of Cancel and OK can be told apart.
  wizard.SetText(kProgramFolderField, "typed");

  // Cancel comes first while the field still holds "typed". OK then replaces it.
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    wizard.Press(kProgramFolderChange);
    HWND browser = run->WaitForDialog("");
    ASSERT_NE(browser, nullptr);
    // The browser is modal: the wizard stays disabled until it closes.
    EXPECT_FALSE(IsWindowEnabled(window)) << "the wizard waits for the browser";
    // The browser fills its tree in its own time; OK takes what is selected once it is ready.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(browser, IDOK)); }));
    InstallerProcess::Answer(browser, answer);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(window); }));
    wizard.Settle();
    // Cancel leaves the field; OK puts the proposed folder, which ends with the subfolder.
    EXPECT_EQ(wizard.Text(kProgramFolderField), answer == IDOK ? proposed : "typed");
  }
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
  // The folders are removed in reverse order of creation. RemoveDirectoryA removes only empty
  // folders.
  RemoveDirectoryA(proposed.c_str());
  RemoveDirectoryA(proposed.substr(0, proposed.size() - 6).c_str());
}

}  // namespace
