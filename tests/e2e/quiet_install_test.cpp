// The quiet run (/Q) of real installers built with kvpack.exe, under Wine: product files,
// updater language file (also from a language subfolder), installed-programs entry, shortcuts,
// script, AfterSetup with InstallDir, removal of the temporary folder, and what a quiet run never
// does.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/folders.h"
#include "installer_builder.h"
#include "platform/running_programs.h"
#include "win32_helpers.h"

namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Tag() { return "KvQuiet" + std::to_string(GetCurrentProcessId()); }

std::string RegText(HKEY root, const std::string& key, const std::string& name) {
  std::string value;
  return ReadRegString(root, key, name, &value) ? value : "<missing>";
}

TEST(QuietInstall, InstallsTheProductAndEndsOnItsOwn) {
  const std::string tag = Tag();
  const std::string guid = "{" + tag + "-full}";
  const std::string desktopLink = ResolveFolder(0) + tag + " Quiet.lnk";
  const std::string menu = ResolveFolder(2) + tag + "Menu\\";
  TestInstaller installer("quiet-install-full");
  const std::string dir = installer.ProgramDir();
  const std::string afterOutput = installer.folder() + "after.txt";
  // The product's program would still be running when the installer has ended, had the
  // installer started it, which a quiet run never does.
  const std::string program = tag + "Tool.exe";

  installer.SetSetupIni(
      "[Settings]\r\nLanguage=English.lng\r\nProgExe=" + program + "\r\nDefaultDir=Ignored\r\n"
      "[Info]\r\nTitel=Quiet Tool\r\nVersion=2.5\r\nGUID=" + guid + "\r\n"
      "Web=https://example.com/q\r\n"
      "[StartMenue]\r\nDefaultDir=" + tag + "Menu\r\nProgLink=" + tag + " Quiet\r\n"
      "[Task]\r\nDesktop=1\r\nStartMenu=1\r\nProgParameter=-p 1\r\nScriptFile=check.vbs\r\n"
      "StartProg=1\r\nReboot=1\r\n"
      "[UserTask]\r\nAfterSetup=after.bat\r\n");
  installer.AddSetupFile("English.lng", "[Install]\r\nHelp=Help\r\n");
  installer.AddSetupFile("English.upd", "updater texts");
  installer.AddSetupFile("check.vbs",
                         "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                         "Set f = fso.CreateTextFile(kvProgDir & \"script.txt\", True)\r\n"
                         "f.WriteLine kvProgDir\r\nf.WriteLine kvStartMenuDir\r\n"
                         "f.WriteLine kvGUID\r\nf.Close\r\n");
  installer.AddSetupFile("after.bat", "@echo %InstallDir%>\"" + afterOutput + "\"\r\n");
  installer.AddProductHelper(program);
  installer.SetEnvironment("KV_HELPER_ROLE", "sleep:30000");
  installer.AddProductFile("sub\\data.txt", "data");
  ASSERT_TRUE(installer.Build()) << installer.error();

  struct Cleanup {
    std::string link, menu, key, settings;
    ~Cleanup() {
      DeleteFileA(link.c_str());
      DeleteFolderTree(menu);
      DeleteRegTree(HKEY_LOCAL_MACHINE, key);
      DeleteRegTree(HKEY_CURRENT_USER, settings);
    }
  } cleanup{desktopLink, menu, kUninstallKey + guid, "SOFTWARE\\Kestravon\\" + guid};

  // Reboot=1 ends the run with the system's restart prompt, which Wine answers without a window.
  InstallerRun run = installer.RunQuiet("\"/P:" + dir + "\"");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.dialogs.empty());

  EXPECT_TRUE(FileExists(dir + program));
  EXPECT_EQ(ReadFileText(dir + "sub\\data.txt"), "data");
  EXPECT_EQ(ReadFileText(dir + "kvIUpd\\raVAzuvavi.lng"), "updater texts");

  // The installed-programs entry, named by the GUID.
  const std::string key = kUninstallKey + guid;
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "DisplayName"), "Quiet Tool  2.5");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "DisplayIcon"), dir + program);
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "Publisher"), "");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "URLInfoAbout"), "https://example.com/q");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "HelpLink"), "https://example.com/q");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "Contact"), "");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, key, "UninstallString"), dir + "uninstall.exe");

  // The desktop shortcut, which the uninstall record names.
  ShortcutInfo link = ReadShortcut(desktopLink);
  ASSERT_TRUE(link.ok);
  EXPECT_EQ(link.target, dir + program);
  EXPECT_EQ(link.arguments, "-p 1");
  EXPECT_EQ(link.workingFolder, dir);
  EXPECT_TRUE(FileExists(menu + tag + " Quiet.lnk"));
  std::vector<IniLine> record = ReadIniLines(dir + "uninstall.dat");
  EXPECT_EQ(IniValue(record, "Settings", "DesktopIcon"), desktopLink);
  EXPECT_EQ(IniValue(record, "Settings", "StartMenu"), menu);
  EXPECT_EQ(IniValue(record, "Settings", "ProgDir"), dir);

  // The script ran after the shortcuts with the installer's folders.
  std::string script = ReadFileText(dir + "script.txt");
  EXPECT_EQ(script, dir + "\r\n" + menu + "\r\n" + guid + "\r\n");

  // AfterSetup ran, waited for, and saw InstallDir.
  EXPECT_EQ(ReadFileText(afterOutput), dir + "\r\n");

  // The temporary folder is gone, and the install settings were never written.
  EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Kestravon\\" + guid));
  EXPECT_FALSE(IsProcessNameRunning(program)) << "StartProg=1 is ignored by a quiet run";
}

TEST(QuietInstall, UpdaterFileFollowsTheLanguageFileIntoItsSubfolder) {
  struct Case {
    const char* name;
    std::string language;  // [Settings] Language; "*" stands for the folder outside
    std::string updater;   // expected kvIUpd\raVAzuvavi.lng, empty for none
  } cases[] = {
      // Wine's user language is 0x409, so number 9 picks lng\B.lng.
      {"subfolder", "lng\\A.lng#7|lng\\B.lng#9|", "updater B"},
      // Names that point at the folder outside the temporary folder, which holds an Evil.upd:
      // by its full path, and upwards from the temporary folder (TMP\{GUID}\).
      {"absolute", "*Evil.lng", ""},
      {"upwards", "..\\..\\outside\\Evil.lng", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestInstaller installer(std::string("quiet-install-updater-") + c.name);
    const std::string outside = installer.folder() + "outside\\";
    CreateDirectoryA(outside.c_str(), nullptr);
    ASSERT_TRUE(WriteFileText(outside + "Evil.lng", "[Install]\r\n"));
    ASSERT_TRUE(WriteFileText(outside + "Evil.upd", "outside"));
    std::string language = c.language;
    if (language[0] == '*') language = outside + language.substr(1);
    installer.SetSetupIni("[Settings]\r\nLanguage=" + language + "\r\nProgExe=Tool.exe\r\n"
                          "[Task]\r\nNoUninstall=1\r\n");
    installer.AddSetupFile("lng\\A.lng", "[Install]\r\n");
    installer.AddSetupFile("lng\\B.lng", "[Install]\r\n");
    installer.AddSetupFile("lng\\A.upd", "updater A");
    installer.AddSetupFile("lng\\B.upd", "updater B");
    installer.AddSetupFile("B.upd", "updater in the root");
    installer.AddProductFile("Tool.exe", "tool");
    ASSERT_TRUE(installer.Build()) << installer.error();

    InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(ReadFileText(installer.ProgramDir() + "Tool.exe"), "tool");
    const std::string copy = installer.ProgramDir() + "kvIUpd\\raVAzuvavi.lng";
    EXPECT_EQ(FileExists(copy), !c.updater.empty());
    EXPECT_EQ(ReadFileText(copy), c.updater);
    EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0)
        << "the temporary folder goes with its language subfolder";
  }
}

TEST(QuietInstall, InstalledProgramsEntryAndNoUninstall) {
  const std::string tag = Tag();
  struct Case {
    const char* name;
    std::string guid;      // [Info] GUID line
    std::string progLink;  // [StartMenue] ProgLink line
    std::string task;      // [Task] lines
    std::string entry;     // expected entry name, empty for none
    bool record;           // uninstall.dat expected
    std::string recordedLink;
  } cases[] = {
      {"guid", "GUID={" + tag + "-g}\r\n", "ProgLink=" + tag + "G\r\n", "", "{" + tag + "-g}", true,
       tag + "G"},
      {"no-guid", "", "ProgLink=" + tag + "L\r\n", "", tag + "L", true, tag + "L"},
      // An empty ProgLink writes no entry; the record names the product after ProgExe.
      {"empty-link", "GUID={" + tag + "-e}\r\n", "ProgLink=\r\n", "", "", true, "Tool"},
      // Without ProgLink the title is the link name.
      {"title-link", "", "", "", tag + " Title", true, tag + " Title"},
      {"no-uninstall", "GUID={" + tag + "-n}\r\n", "ProgLink=" + tag + "N\r\n",
       "NoUninstall=1\r\n", "", false, ""},
      // A name that would address another key writes nothing.
      {"backslash", "", "ProgLink=" + tag + "\\Sub\r\n", "", "", true, tag + "\\Sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestInstaller installer(std::string("quiet-install-entry-") + c.name);
    installer.SetSetupIni("[Settings]\r\nProgExe=Tool.exe\r\n[Info]\r\nTitel=" + tag +
                          " Title\r\nVersion=\r\n" + c.guid + "[StartMenue]\r\n" + c.progLink +
                          "[Task]\r\n" + c.task +
                          "[UserTask]\r\nNumber=1\r\nTask1=6|2147483649|Software\\KvRunTest\\" +
                          tag + c.name + "|V|1\r\n");
    installer.AddProductFile("Tool.exe", "tool");
    ASSERT_TRUE(installer.Build()) << installer.error();
    const std::vector<std::string> possible = {"{" + tag + "-g}", tag + "L", "{" + tag + "-e}",
                                               tag + " Title", "{" + tag + "-n}", tag,
                                               "Tool"};
    for (const std::string& name : possible) DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey + name);

    InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(ReadFileText(installer.ProgramDir() + "Tool.exe"), "tool");

    for (const std::string& name : possible)
      EXPECT_EQ(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + name), name == c.entry) << name;
    if (!c.entry.empty())
      EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey + c.entry, "DisplayName"),
                tag + " Title  ");
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + tag + "\\Sub"));

    const std::string recordPath = installer.ProgramDir() + "uninstall.dat";
    ASSERT_EQ(FileExists(recordPath), c.record);
    // The user task ran either way; only its record is dropped with NoUninstall.
    std::string value;
    EXPECT_TRUE(ReadRegString(HKEY_CURRENT_USER, "Software\\KvRunTest\\" + tag + c.name, "V",
                              &value));
    DeleteRegTree(HKEY_CURRENT_USER, "Software\\KvRunTest\\" + tag + c.name);
    if (c.record) {
      std::vector<IniLine> record = ReadIniLines(recordPath);
      EXPECT_EQ(IniValue(record, "Settings", "ProgLink"), c.recordedLink);
      EXPECT_EQ(IniValue(record, "Settings", "DesktopIcon"), "") << "no desktop shortcut made";
      EXPECT_EQ(IniValue(record, "UserTask", "Task1"),
                "6|2147483649|Software\\KvRunTest\\" + tag + c.name + "|V");
    }
    if (!c.entry.empty()) DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey + c.entry);
  }
}

}  // namespace
