// The uninstall record uninstall.dat written by real quiet installations under Wine: its groups
// and keys in order, the interface texts of the installed language, the start-menu names, and an
// older record in the product package whose other values stay.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/folders.h"
#include "installer_builder.h"
#include "win32_helpers.h"

namespace {

// The process id keeps the GUID, menu folder and link names of this test process apart from those
// of any other process running it at the same time.
std::string Tag() { return "KvRecord" + std::to_string(GetCurrentProcessId()); }

// A language file that names every text the record copies, so the record can only have taken
// them from here.
const char kLanguage[] =
    "[Install]\r\nHelp=Hilfe\r\nHomepage=Startseite\r\nUninstall=Entfernen\r\n"
    "[StartMenu]\r\nIUpdater=Aktualisierer\r\n"
    "[Requester]\r\nRQ4_Msg=Erst schliessen\r\nRQ4_Msg2=Dann OK\r\n"
    "RQ7_Titel=Fehler - Anmeldung\r\nRQ7_Msg=Anmeldung fehlgeschlagen\r\n"
    "[LoginAdmin]\r\nWindow=Als Administrator\r\nUser=Benutzer:\r\nPassword=Kennwort:\r\n"
    "[Buttons]\r\nLogin=Anmelden\r\n"
    "[Uninstaller]\r\nTitel=Deinstallation\r\nMsg=Wird entfernt\r\nVersion=Fassung\r\n"
    "UninstInfo=Folgendes entfernen\r\nDelAll=Alles loeschen\r\nError=Geht nicht\r\n"
    "Status=Fertig entfernt\r\nOK=Gut\r\nCancel=Abbrechen\r\nReady=Bereit\r\n";

// A setup.ini whose only varying part is the [Task] group. The extra start-menu program
// bin\Extra.cfg.exe is expected in the record as Extra.lnk, so the link name loses both its folder
// and everything from its first dot.
std::string Descriptor(const std::string& tag, const std::string& task) {
  return "[Settings]\r\nLanguage=German.lng\r\nProgExe=Tool.exe\r\n"
         "[Info]\r\nTitel=Record Tool\r\nGUID={" + tag + "}\r\n"
         "[StartMenue]\r\nDefaultDir=" + tag + "Menu\r\nProgLink=" + tag + " Link\r\n"
         "Exe=bin\\Extra.cfg.exe\r\n"
         "[Task]\r\n" + task +
         "[UserTask]\r\nUninst1Prog=before.exe\r\nUninst1Param=-b\r\nUninst2Prog=after.exe\r\n"
         "Uninst2Param=-a\r\n";
}

// The record exactly as FreshRecordHoldsEveryGroupAndKeyInOrder compares it, so the order of the
// lines counts. `menu` is prefixed to every StartMenu value; with an empty menu each is the bare
// link name.
std::vector<IniLine> ExpectedRecord(const std::string& tag, const std::string& dir,
                                    const std::string& menu) {
  // Mutex joins RQ4_Msg and RQ4_Msg2 with a '|'. The two Uninst programs become BeforeUninst and
  // AfterUninst with their parameters. Number is 0 because the descriptor lists no user tasks.
  return {
      {"Settings", "ProgDir", dir},
      {"Settings", "ProgExe", "Tool.exe"},
      {"Settings", "GUID", "{" + tag + "}"},
      {"Settings", "ProgLink", tag + " Link"},
      {"Settings", "StartMenu", menu},
      {"Settings", "DesktopIcon", ""},
      {"Settings", "LoginAdmin", "0"},
      {"Language", "Titel", "Deinstallation"},
      {"Language", "Msg", "Wird entfernt"},
      {"Language", "Version", "Fassung"},
      {"Language", "UninstInfo", "Folgendes entfernen"},
      {"Language", "DelAll", "Alles loeschen"},
      {"Language", "Error", "Geht nicht"},
      {"Language", "Mutex", "Erst schliessen|Dann OK"},
      {"Language", "Status", "Fertig entfernt"},
      {"Language", "Logon", "Als Administrator"},
      {"Language", "User", "Benutzer:"},
      {"Language", "Password", "Kennwort:"},
      {"Language", "RQ_Titel", "Fehler - Anmeldung"},
      {"Language", "RQ_Msg", "Anmeldung fehlgeschlagen"},
      {"Language", "OK", "Gut"},
      {"Language", "Cancel", "Abbrechen"},
      {"Language", "Ready", "Bereit"},
      {"Language", "Login", "Anmelden"},
      {"StartMenu", "Program", menu + tag + " Link.lnk"},
      {"StartMenu", "AddExe", menu + "Extra.lnk"},
      {"StartMenu", "Help", menu + "Hilfe.lnk"},
      {"StartMenu", "Homepage", menu + "Startseite.lnk"},
      {"StartMenu", "IUpdater", menu + "Aktualisierer.lnk"},
      {"StartMenu", "Uninstall", menu + "Entfernen.lnk"},
      {"StartProg", "BeforeUninst", "before.exe"},
      {"StartProg", "BeforeParam", "-b"},
      {"StartProg", "AfterUninst", "after.exe"},
      {"StartProg", "AfterParam", "-a"},
      {"UserTask", "Number", "0"},
  };
}

// The destructor also runs when an ASSERT leaves the test early, so the installed-programs key
// never outlives the test. An empty `menu` means no start-menu folder was made and none is
// deleted.
struct KeyCleanup {
  std::string guid;
  std::string menu;
  ~KeyCleanup() {
    DeleteRegTree(HKEY_LOCAL_MACHINE,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid);
    if (!menu.empty()) DeleteFolderTree(menu);
  }
};

TEST(UninstallRecord, FreshRecordHoldsEveryGroupAndKeyInOrder) {
  const std::string tag = Tag() + "F";
  TestInstaller installer("uninstall-record-fresh");
  installer.SetSetupIni(Descriptor(tag, "StartMenu=0\r\n"));
  installer.AddSetupFile("German.lng", kLanguage);
  installer.AddProductFile("Tool.exe", "tool");
  ASSERT_TRUE(installer.Build()) << installer.error();
  // Set up after Build, so a failed build leaves nothing to remove.
  KeyCleanup cleanup{"{" + tag + "}", ""};

  // The quoted /P: argument keeps a program folder with blanks in one argument.
  InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"");
  ASSERT_EQ(run.exitCode, 0);
  // Without start-menu shortcuts every start-menu name is the bare link name.
  EXPECT_EQ(ReadIniLines(installer.ProgramDir() + "uninstall.dat"),
            ExpectedRecord(tag, installer.ProgramDir(), ""));
  // Nothing named uninstall.dat.new may be left beside the record.
  EXPECT_FALSE(FileExists(installer.ProgramDir() + "uninstall.dat.new"));
}

TEST(UninstallRecord, OlderRecordsKeepTheirOtherValuesAndGarbageBecomesARecord) {
  const std::string tag = Tag() + "O";
  // The StartMenu values of the record must begin with this folder, because this test installs
  // with StartMenu=1.
  const std::string menu = ResolveFolder(2) + tag + "Menu\\";
  KeyCleanup cleanup{"{" + tag + "}", menu};
  // "older" carries keys the fresh record lacks plus a UserTask group with three tasks. "garbage"
  // starts with 17 bytes that include NULs, so it is built with an explicit length, followed by
  // 3000 bars.
  struct Case {
    const char* name;
    std::string old;
    std::vector<IniLine> kept;
  } cases[] = {
      {"older",
       "[Settings]\r\nProgDir=C:\\Old\\\r\nCustom=kept\r\n[Extra]\r\nA=1\r\n"
       "[UserTask]\r\nNumber=3\r\nTask1=old1\r\nTask2=old2\r\nTask3=old3\r\n",
       {{"Settings", "Custom", "kept"},
        {"Extra", "A", "1"},
        {"UserTask", "Task1", "old1"},
        {"UserTask", "Task2", "old2"},
        {"UserTask", "Task3", "old3"}}},
      {"garbage", std::string("\0\x01\xff[\r\n=\0\0==\r\r[[]\x1a", 17) + std::string(3000, '|'),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestInstaller installer(std::string("uninstall-record-") + c.name);
    installer.SetSetupIni(Descriptor(tag, "StartMenu=1\r\n"));
    installer.AddSetupFile("German.lng", kLanguage);
    installer.AddProductFile("Tool.exe", "tool");
    // The older record comes in the product package under the record's own name, so the run meets
    // it in the program folder.
    installer.AddProductFile("uninstall.dat", c.old);
    ASSERT_TRUE(installer.Build()) << installer.error();

    InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"");
    ASSERT_EQ(run.exitCode, 0);
    std::vector<IniLine> record = ReadIniLines(installer.ProgramDir() + "uninstall.dat");
    // Values are looked up by group and key rather than compared in order, because the kept lines
    // may sit among the fresh ones.
    for (const IniLine& line : ExpectedRecord(tag, installer.ProgramDir(), menu))
      EXPECT_EQ(IniValue(record, line.group, line.key), line.value) << line.group << "/" << line.key;
    // For "garbage", `kept` is empty: only the fresh values have to appear, whatever the old bytes
    // held.
    for (const IniLine& line : c.kept)
      EXPECT_EQ(IniValue(record, line.group, line.key), line.value) << line.group << "/" << line.key;
    EXPECT_FALSE(FileExists(installer.ProgramDir() + "uninstall.dat.new"));
  }
}

}  // namespace
