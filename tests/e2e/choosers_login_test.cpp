// The language chooser, the start menu chooser and the administrator login, reached through the
// real installer's run under Wine and driven from outside as a user would.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/packed_image.h"
#include "core/placeholders.h"
#include "install/folders.h"
#include "installer_builder.h"
#include "setup/exit_codes.h"
#include "ui/login_window.h"
#include "win32_helpers.h"
#include "wizard/language_chooser.h"
#include "wizard/start_menu_chooser.h"
#include "wizard/wizard_window.h"

namespace {

std::string Tag() { return "KvChoose" + std::to_string(GetCurrentProcessId()); }

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 10000, &result);
  return static_cast<LRESULT>(result);
}

// Three language files, none for the user's language (English, 9, under Wine).
void AddLanguages(TestInstaller& installer) {
  installer.AddSetupFile("A.lng", "[Buttons]\r\nNext=Weiter\r\n");
  installer.AddSetupFile("B.lng", "[Buttons]\r\nNext=Suivant\r\n");
  installer.AddSetupFile("C.lng", "[Buttons]\r\nNext=Avanti\r\n");
}

TEST(Choosers, LanguageChooserPicksTheFileOfTheWizardsTexts) {
  struct Case {
    const char* name;
    const char* list;
    int choice;        // item chosen in the chooser; -1 when no chooser is expected
    const char* next;  // the wizard's Next button then
  };
  const Case cases[] = {
      {"chosen", "A.lng#7|B.lng#12|C.lng#10|", 1, "Suivant >"},
      {"single entry", "C.lng#10|", -1, "Avanti >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestInstaller installer(std::string("choosers-language-") + (c.choice < 0 ? "one" : "three"));
    installer.SetSetupIni(std::string("[Settings]\r\nLanguage=") + c.list +
                          "\r\n[Info]\r\nTitel=Lingo\r\n");
    AddLanguages(installer);
    installer.AddProductFile("Tool.txt", "tool");
    ASSERT_TRUE(installer.Build()) << installer.error();
    auto run = installer.Start();
    if (c.choice >= 0) {
      HWND chooser = run->WaitForWindow(" Kestravon");
      ASSERT_NE(chooser, nullptr) << "several entries, none for English";
      WindowDriver driver(chooser);
      Send(driver.Control(kLanguageList), CB_SETCURSEL, static_cast<WPARAM>(c.choice));
      SaveWindowScreenshot(chooser, "language-chooser");
      driver.Press(kLanguageOk);
    }
    HWND window = run->WaitForWindow(" Lingo");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowDriver(window).Text(kNextButton), c.next);
    WindowDriver(window).Press(kCancelButton);
    EXPECT_EQ(run->WaitExit(), kExitCancelled);
  }

  // A quiet run asks no such question: it installs with the built-in texts.
  TestInstaller quiet("choosers-language-quiet");
  quiet.SetSetupIni("[Settings]\r\nLanguage=A.lng#7|B.lng#12|C.lng#10|\r\n[Info]\r\nTitel=Lingo\r\n");
  AddLanguages(quiet);
  quiet.AddProductFile("Tool.txt", "tool");
  ASSERT_TRUE(quiet.Build()) << quiet.error();
  const InstallerRun run = quiet.RunQuiet("\"/P:" + quiet.ProgramDir() + "\"");
  EXPECT_EQ(run.exitCode, kExitInstalled);
  EXPECT_TRUE(run.dialogs.empty());
  EXPECT_EQ(ReadFileText(quiet.ProgramDir() + "Tool.txt"), "tool");
}

TEST(Choosers, StartMenuChooserFromTheChangeButton) {
  const std::string tag = Tag();
  const std::string folder = ResolveFolder(kFolderPrograms) + tag + "Acc\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || FolderExists(folder));
  ASSERT_TRUE(CreateDirectoryA((folder + "Games\\").c_str(), nullptr) ||
              FolderExists(folder + "Games\\"));
  struct Cleanup {
    std::string folder;
    ~Cleanup() { DeleteFolderTree(folder); }
  } cleanup{folder};

  TestInstaller installer("choosers-start-menu");
  installer.SetSetupIni("[Settings]\r\nProgExe=Tool.txt\r\n[Info]\r\nTitel=Menu Tool\r\n"
                        "[StartMenue]\r\nDefaultDir=Vendor\\Menu\r\n[Task]\r\nStartMenu=1\r\n");
  installer.AddProductFile("Tool.txt", "tool");
  ASSERT_TRUE(installer.Build()) << installer.error();
  auto run = installer.Start();
  HWND window = run->WaitForWindow(" Menu Tool");
  ASSERT_NE(window, nullptr);
  WindowDriver wizard(window);
  wizard.Click(kNextButton);

  struct Case {
    const char* name;
    std::string field;
    bool apply;          // Apply, else the close box
    bool selection;      // an item is preselected
    std::string result;  // the field afterwards
  };
  const Case cases[] = {
      // The deepest folder that exists is preselected and applied; the product's own folder
      // (the proposal's last component) is appended.
      {"applied", tag + "Acc\\Games\\Extra", true, true, tag + "Acc\\Games\\Menu"},
      {"closed", tag + "Acc", false, true, tag + "Acc"},
      // Nothing matches: nothing is selected, and Apply takes the field's text after telling so.
      {"no match", tag + "None", true, false, tag + "None\\Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wizard.SetText(kStartMenuField, c.field);
    wizard.Press(kStartMenuChange);
    HWND chooser = run->WaitForWindow(" Select Directory");
    ASSERT_NE(chooser, nullptr);
    WindowDriver driver(chooser);
    driver.Settle();
    EXPECT_FALSE(IsWindowEnabled(window)) << "the wizard waits for the chooser";
    const LRESULT selected = Send(driver.Control(kChooserTree), TVM_GETNEXTITEM, TVGN_CARET);
    EXPECT_EQ(selected != 0, c.selection);
    if (std::string(c.name) == "applied") SaveWindowScreenshot(chooser, "start-menu-chooser");
    if (c.apply) {
      driver.Press(kChooserApply);
    } else {
      PostMessageA(chooser, WM_CLOSE, 0, 0);
    }
    if (!c.selection) {
      HWND box = run->WaitForDialog(" Select Start Menu Folder");
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(InstallerProcess::DialogText(box), "No valid start menu folder.");
      InstallerProcess::Answer(box, IDOK);
    }
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(window) != FALSE; }));
    wizard.Settle();
    EXPECT_EQ(wizard.Text(kStartMenuField), c.result);
  }
  wizard.Press(kCancelButton);
  EXPECT_EQ(run->WaitExit(), kExitCancelled);
}

// Wine's user is an administrator and every logon succeeds there, so these run the stub built
// with the test seams: KV_SEAM_NOT_ADMIN takes the rights away, KV_SEAM_DENY_FOLDER refuses a
// folder until someone logs on, KV_SEAM_REJECT_PASSWORD fails the logon with that password.
TEST(Login, FailedLogonTriesAgainAndALoginCarriesTheInstallation) {
  TestInstaller installer("login-program-folder");
  installer.SetStub(SeamsStubPath());
  installer.SetSetupIni("[Settings]\r\nProgExe=Tool.txt\r\n[Info]\r\nTitel=Guarded\r\n");
  installer.AddProductFile("Tool.txt", "tool");
  installer.SetEnvironment("KV_SEAM_NOT_ADMIN", "1");
  installer.SetEnvironment("KV_SEAM_DENY_FOLDER", "program");
  installer.SetEnvironment("KV_SEAM_REJECT_PASSWORD", "wrong");
  ASSERT_TRUE(installer.Build()) << installer.error();
  const std::string dir = installer.ProgramDir();
  auto run = installer.Start("/Q \"/P:" + dir + "\"");

  HWND login = run->WaitForWindow(" Login as administrator");
  ASSERT_NE(login, nullptr) << "the program folder cannot be made without an administrator";
  WindowDriver driver(login);
  EXPECT_EQ(driver.Text(kLoginUserLabel), "Username:");
  EXPECT_EQ(driver.Text(kLoginPasswordLabel), "Password:");
  EXPECT_EQ(driver.Text(kLoginButton), "Login");
  EXPECT_TRUE(GetWindowLongA(driver.Control(kLoginPasswordField), GWL_STYLE) & ES_PASSWORD);
  RECT client;
  GetClientRect(login, &client);
  EXPECT_EQ(client.right, 260);
  EXPECT_EQ(client.bottom, 135);
  SaveWindowScreenshot(login, "login");

  // A wrong password: the box, and both fields emptied for the next try.
  driver.SetText(kLoginUserField, "admin");
  driver.SetText(kLoginPasswordField, "wrong");
  driver.Press(kLoginButton);
  HWND box = run->WaitForDialog("Error - Login");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(InstallerProcess::DialogText(box), "Login failed.");
  InstallerProcess::Answer(box, IDOK);
  driver.Settle();
  EXPECT_EQ(driver.Text(kLoginUserField), "");
  EXPECT_EQ(driver.Text(kLoginPasswordField), "");

  // The right one: the installation goes on under the administrator and says so in its record.
  driver.SetText(kLoginUserField, "admin");
  driver.SetText(kLoginPasswordField, "secret");
  driver.Press(kLoginButton);
  EXPECT_EQ(run->WaitExit(), kExitInstalled);
  EXPECT_EQ(ReadFileText(dir + "Tool.txt"), "tool");
  EXPECT_EQ(IniValue(ReadIniLines(dir + "uninstall.dat"), "Settings", "LoginAdmin"), "1");
}

TEST(Login, ClosingTheLoginWindowGivesUp) {
  // The temporary folder cannot be made: the login comes before any language file, in the
  // built-in wording; closed, the folder still cannot be made and the copy error says so. The
  // run goes on: unpacking the setup package makes the folder it unpacks into.
  TestInstaller installer("login-temp-folder");
  installer.SetStub(SeamsStubPath());
  installer.SetSetupIni("[Settings]\r\nProgExe=Tool.txt\r\n[Info]\r\nTitel=Guarded\r\n");
  installer.AddProductFile("Tool.txt", "tool");
  installer.SetEnvironment("KV_SEAM_NOT_ADMIN", "1");
  installer.SetEnvironment("KV_SEAM_DENY_FOLDER", "temp");
  ASSERT_TRUE(installer.Build()) << installer.error();
  auto run = installer.Start("/Q \"/P:" + installer.ProgramDir() + "\"");
  HWND login = run->WaitForWindow(" Login as administrator");
  ASSERT_NE(login, nullptr);
  PostMessageA(login, WM_CLOSE, 0, 0);
  HWND box = run->WaitForDialog("Error - Copy File");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(InstallerProcess::DialogText(box), "Copying file(s) failed.");
  InstallerProcess::Answer(box, IDOK);
  EXPECT_EQ(run->WaitExit(), kExitInstalled);
  EXPECT_EQ(IniValue(ReadIniLines(installer.ProgramDir() + "uninstall.dat"), "Settings",
                     "LoginAdmin"),
            "0");
}

TEST(Login, ReleaseStubHasNoSeams) {
  // The release stub is packed: its code and texts are searched as its loader unpacks them.
  const std::string file = ReadFileText(StubPath());
  std::vector<UnpackedSection> sections;
  std::string reason;
  ASSERT_TRUE(UnpackProgramSections({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, sections, reason))
      << reason;
  std::string stub;
  for (const UnpackedSection& s : sections) stub.append(s.data.begin(), s.data.end());
  ASSERT_NE(stub.find("setup.ini"), std::string::npos);
  EXPECT_EQ(stub.find("KV_SEAM"), std::string::npos);
  EXPECT_NE(ReadFileText(SeamsStubPath()).find("KV_SEAM"), std::string::npos);
}

}  // namespace
