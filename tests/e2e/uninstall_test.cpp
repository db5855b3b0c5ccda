// The uninstaller uninstall.exe on real installations under Wine: products built with kvpack.exe
// (which adds the uninstaller and its file list), installed with /Q, then removed quietly and as
// a user would, started the way the system's programs list starts it.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/uninstall_exit_codes.h"
#include "install/folders.h"
#include "installer_builder.h"
#include "platform/registry.h"
#include "program_run.h"
#include "uninstall/progress_window.h"
#include "win32_helpers.h"

namespace {

const std::string kEntryRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kDllKey = "Software\\KvTestDll";

std::string Tag(const char* what) {
  return "KvUn" + std::string(what) + std::to_string(GetCurrentProcessId());
}

std::string RegText(HKEY root, const std::string& key, const std::string& name) {
  std::string value;
  return ReadRegString(root, key, name, &value) ? value : "<missing>";
}

bool RegValueExists(HKEY root, const std::string& key, const std::string& name) {
  return ReadRegString(root, key, name, nullptr);
}

// Everything a product of these tests may leave outside its work folder, removed at the end
// whatever the test found.
struct Cleanup {
  std::vector<std::string> files, folders;
  std::vector<std::pair<HKEY, std::string>> keys;
  ~Cleanup() {
    for (const std::string& file : files) DeleteFileA(file.c_str());
    for (const std::string& folder : folders) DeleteFolderTree(folder);
    for (const auto& [root, key] : keys) DeleteRegTree(root, key);
  }
};

// A product with something of every kind the uninstaller removes.
struct Product {
  std::string tag, exe, guid, ext, takenExt, vendorMenu, menu;
  std::string desktop, startUp, sharedFolder;
  std::string settingsKey, valueKey;
  std::string dir;  // the program directory it is installed in
};

Product Describe(const std::string& tag, const std::string& vendor, const TestInstaller& installer) {
  Product p;
  p.tag = tag;
  p.exe = tag + ".exe";
  p.guid = "{" + tag + "}";
  p.ext = tag + "a";
  p.takenExt = tag + "b";
  p.vendorMenu = ResolveFolder(2) + vendor + "\\";
  p.menu = p.vendorMenu + tag + "\\";
  p.desktop = ResolveFolder(0);
  p.startUp = ResolveFolder(7);
  p.sharedFolder = installer.folder() + "shared\\";
  p.settingsKey = "SOFTWARE\\Kestravon\\" + p.guid;
  p.valueKey = "Software\\KvUninstTest\\" + tag;
  p.dir = installer.ProgramDir();
  return p;
}

void AddCleanup(Cleanup& cleanup, const Product& p) {
  for (const char* link : {" Desk.lnk", " Url.lnk", ".lnk"})
    cleanup.files.push_back(p.desktop + p.tag + link);
  cleanup.files.push_back(p.startUp + p.tag + " Start.lnk");
  cleanup.folders.push_back(p.vendorMenu);
  cleanup.keys.push_back({HKEY_LOCAL_MACHINE, kEntryRoot + p.guid});
  cleanup.keys.push_back({HKEY_CURRENT_USER, p.settingsKey});
  cleanup.keys.push_back({HKEY_CURRENT_USER, "Software\\KvUninstTest"});
  cleanup.keys.push_back({HKEY_CURRENT_USER, kDllKey});
  for (const std::string& ext : {p.ext, p.takenExt}) {
    cleanup.keys.push_back({HKEY_CLASSES_ROOT, "." + ext});
    cleanup.keys.push_back({HKEY_CLASSES_ROOT, ext + "_auto_file"});
    cleanup.keys.push_back(
        {HKEY_CURRENT_USER,
         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + ext});
  }
  cleanup.keys.push_back({HKEY_CLASSES_ROOT, "Applications\\" + p.exe});
}

// Builds the product's installer: links of every kind, a copy inside and one outside the
// program directory, a registry value, a registered library, two associations (the second one
// `takenExt`, which the sibling product takes over) and a nested folder tree.
void BuildProduct(TestInstaller& installer, const Product& p, const std::string& vendor,
                  bool withLibrary, const std::string& settings = "") {
  std::string tasks =
      "Task1=0|" + p.tag + " Desk|" + p.exe + "|0||\r\n"
      "Task2=1|Sub\\Menu Link|" + p.exe + "|0||\r\n"
      "Task3=2|" + p.tag + " Url|https://example.com/a||\r\n"
      "Task4=3|Web|https://example.com/b||\r\n"
      "Task5=4|" + p.tag + " Start|" + p.exe + "|0||\r\n"
      "Task6=5|copied.txt|extra.txt|%ProgDir%data\\\r\n"
      "Task7=5|" + p.tag + ".txt|extra.txt|" + p.sharedFolder + "\r\n"
      "Task8=6|2147483649|" + p.valueKey + "|Path|%ProgDir%bin\r\n"
      "Task9=10|" + p.exe + "|" + p.ext + "|Kv Test File|0||1\r\n"
      "Task10=10|" + p.exe + "|" + p.takenExt + "||-1||1\r\n";
  int count = 10;
  if (withLibrary) tasks += "Task" + std::to_string(++count) + "=9|%ProgDir%|kvtestdll.dll|1\r\n";
  installer.SetSetupIni(
      "[Settings]\r\nProgExe=" + p.exe + "\r\n" + settings +
      "[Info]\r\nTitel=" + p.tag + "\r\nVersion=1.0\r\nGUID=" + p.guid + "\r\n"
      "[StartMenue]\r\nDefaultDir=" + vendor + "\\" + p.tag + "\r\nProgLink=" + p.tag + "\r\n"
      "Help=help\\manual.txt\r\nURL=https://example.com\r\nExe=bin\\extra.exe\r\n"
      "IUpdater=1\r\nUnistall=1\r\n"
      "[Task]\r\nDesktop=1\r\nStartMenu=1\r\n"
      "[UserTask]\r\nNumber=" + std::to_string(count) + "\r\n" + tasks);
  installer.AddSetupFile("extra.txt", "extra");
  // The updater's language file the installation copies beside the package's files.
  installer.AddSetupFile("English.lng", "[Install]\r\n");
  installer.AddSetupFile("English.upd", "updater");
  installer.AddSetupFile("German.upd", "updater");
  installer.AddProductHelper(p.exe);
  installer.AddProductHelper("bin\\extra.exe");
  installer.AddProductFile("help\\manual.txt", "manual");
  installer.AddProductFile("help\\deep\\deeper\\note.txt", "note");
  if (withLibrary) installer.AddProductCopy("kvtestdll.dll", TestLibraryPath());
  CreateDirectoryA(p.sharedFolder.c_str(), nullptr);
}

// The files, links and keys the installation made, each by the question whether it exists.
struct Made {
  const char* what;
  std::function<bool()> exists;
};

std::vector<Made> WhatTheInstallationMade(const Product& p) {
  const std::string fileExts =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + p.ext;
  return {
      {"product program", [=] { return FileExists(p.dir + p.exe); }},
      {"nested file", [=] { return FileExists(p.dir + "help\\deep\\deeper\\note.txt"); }},
      {"nested folder", [=] { return FolderExists(p.dir + "help\\deep\\"); }},
      {"updater language file", [=] { return FileExists(p.dir + "kvIUpd\\raVAzuvavi.lng"); }},
      {"updater folder", [=] { return FolderExists(p.dir + "kvIUpd\\"); }},
      {"desktop link", [=] { return FileExists(p.desktop + p.tag + ".lnk"); }},
      {"desktop task link", [=] { return FileExists(p.desktop + p.tag + " Desk.lnk"); }},
      {"desktop internet link", [=] { return FileExists(p.desktop + p.tag + " Url.lnk"); }},
      {"start-up link", [=] { return FileExists(p.startUp + p.tag + " Start.lnk"); }},
      {"start-menu program link", [=] { return FileExists(p.menu + p.tag + ".lnk"); }},
      {"start-menu uninstall link", [=] { return FileExists(p.menu + "Uninstall.lnk"); }},
      {"start-menu task link", [=] { return FileExists(p.menu + "Sub\\Menu Link.lnk"); }},
      {"start-menu folder", [=] { return FolderExists(p.menu); }},
      {"copy inside", [=] { return FileExists(p.dir + "data\\copied.txt"); }},
      {"copy outside", [=] { return FileExists(p.sharedFolder + p.tag + ".txt"); }},
      {"registry value", [=] { return RegValueExists(HKEY_CURRENT_USER, p.valueKey, "Path"); }},
      {"registry key", [=] { return RegKeyExists(HKEY_CURRENT_USER, p.valueKey); }},
      {"association", [=] { return RegKeyExists(HKEY_CLASSES_ROOT, "." + p.ext); }},
      {"association class", [=] { return RegKeyExists(HKEY_CLASSES_ROOT, p.ext + "_auto_file"); }},
      {"association choice", [=] { return RegKeyExists(HKEY_CURRENT_USER, fileExts); }},
      {"application key", [=] { return RegKeyExists(HKEY_CLASSES_ROOT, "Applications\\" + p.exe); }},
      {"programs-list entry", [=] { return RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + p.guid); }},
      {"uninstall record", [=] { return FileExists(p.dir + "uninstall.dat"); }},
      {"file list", [=] { return FileExists(p.dir + "uninstall.lst"); }},
      {"uninstaller", [=] { return FileExists(p.dir + "uninstall.exe"); }},
  };
}

void ExpectAllMade(const std::vector<Made>& made, bool exists, const char* when) {
  for (const Made& m : made) EXPECT_EQ(m.exists(), exists) << m.what << " " << when;
}

// The uninstaller's own file, and its working copy in the temporary folder, go after it ended.
void ExpectUninstallerGone(const std::string& dir, const std::string& temp) {
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(dir + "uninstall.exe"); }, 20000))
      << "the uninstaller's own file";
  EXPECT_TRUE(WaitUntil([&] { return CountFolderEntries(temp) == 0; }, 20000))
      << "the working copy in " << temp;
}

std::string FreshFolder(const std::string& path) {
  DeleteFolderTree(path);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

TEST(Uninstall, QuietRemovesWhatTheInstallationMadeAndNothingElse) {
  const std::string vendor = Tag("Vendor");
  TestInstaller installer("uninstall-quiet");
  TestInstaller siblingInstaller("uninstall-quiet-sibling");
  const Product p = Describe(Tag("Quiet"), vendor, installer);
  const Product sibling = Describe(Tag("Sibling"), vendor, siblingInstaller);
  Cleanup cleanup;
  AddCleanup(cleanup, p);
  AddCleanup(cleanup, sibling);
  BuildProduct(installer, p, vendor, true, "Language=English.lng\r\n");
  ASSERT_TRUE(installer.Build()) << installer.error();
  // The sibling takes the first product's second extension over.
  BuildProduct(siblingInstaller, sibling, vendor, false);
  std::string siblingIni =
      "[Settings]\r\nProgExe=" + sibling.exe + "\r\n[Info]\r\nTitel=Sibling\r\nGUID=" +
      sibling.guid + "\r\n[StartMenue]\r\nDefaultDir=" + vendor + "\\" + sibling.tag +
      "\r\nProgLink=" + sibling.tag + "\r\n[Task]\r\nDesktop=1\r\nStartMenu=1\r\n"
      "[UserTask]\r\nNumber=3\r\nTask1=6|2147483649|" + sibling.valueKey + "|Path|x\r\n"
      "Task2=10|" + sibling.exe + "|" + p.takenExt + "||-1||1\r\n"
      "Task3=5|" + sibling.tag + ".txt|extra.txt|" + p.sharedFolder + "\r\n";
  siblingInstaller.SetSetupIni(siblingIni);
  ASSERT_TRUE(siblingInstaller.Build()) << siblingInstaller.error();

  ASSERT_EQ(installer.RunQuiet("\"/P:" + p.dir + "\"").exitCode, 0);
  ASSERT_EQ(siblingInstaller.RunQuiet("\"/P:" + sibling.dir + "\"").exitCode, 0);
  const std::vector<Made> made = WhatTheInstallationMade(p);
  ExpectAllMade(made, true, "after the installation");
  ASSERT_EQ(RegText(HKEY_CURRENT_USER, kDllKey, p.dir + "kvtestdll.dll"), "registered")
      << "regsvr32 registered the library at installation";
  ASSERT_EQ(RegText(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." +
                        p.takenExt,
                    "Application"),
            sibling.exe);
  // The install settings a wizard run keeps for the next installation.
  ASSERT_EQ(WriteRegistryText(HKEY_CURRENT_USER, p.settingsKey, "InstallDir", p.dir), 2);
  // Files of the user: beside the product and in one of its folders.
  ASSERT_TRUE(WriteFileText(p.dir + "my notes.txt", "mine"));
  ASSERT_TRUE(WriteFileText(p.dir + "help\\mine.txt", "mine"));

  const std::string temp = FreshFolder(installer.folder() + "untemp\\");
  InstallerRun run = RunUninstaller("\"" + p.dir + "uninstall.exe\" /Q", temp);
  EXPECT_EQ(run.exitCode, kUninstallRemoved);
  EXPECT_TRUE(run.dialogs.empty()) << "/Q shows nothing";
  ExpectUninstallerGone(p.dir, temp);
  ExpectAllMade(made, false, "after the removal");
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kDllKey, p.dir + "kvtestdll.dll"))
      << "regsvr32 /u unregistered the library before it was removed";
  EXPECT_FALSE(FileExists(p.dir + "kvtestdll.dll"));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, p.settingsKey));

  // The user's files stay, and the folders that hold them.
  EXPECT_EQ(ReadFileText(p.dir + "my notes.txt"), "mine");
  EXPECT_EQ(ReadFileText(p.dir + "help\\mine.txt"), "mine");
  EXPECT_FALSE(FolderExists(p.dir + "bin\\"));
  EXPECT_EQ(CountFolderEntries(p.dir), 2) << "the user's file and the folder holding the other";
  EXPECT_EQ(CountFolderEntries(p.dir + "help\\"), 1);

  // The sibling keeps everything, the extension it took over and the shared parent menu folder.
  EXPECT_TRUE(FileExists(sibling.dir + sibling.exe));
  EXPECT_TRUE(FileExists(sibling.desktop + sibling.tag + ".lnk"));
  EXPECT_TRUE(FileExists(sibling.menu + sibling.tag + ".lnk"));
  EXPECT_TRUE(FileExists(sibling.dir + "uninstall.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kEntryRoot + sibling.guid));
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, sibling.valueKey, "Path"));
  EXPECT_TRUE(FileExists(p.sharedFolder + sibling.tag + ".txt"));
  EXPECT_EQ(RegText(HKEY_CLASSES_ROOT, "." + p.takenExt, ""), p.takenExt + "_auto_file");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." +
                        p.takenExt,
                    "Application"),
            sibling.exe);
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, "Applications\\" + sibling.exe));
  EXPECT_TRUE(FolderExists(p.vendorMenu)) << "the vendor's folder still holds the sibling's";

  // A second installation installs cleanly into what is left.
  ASSERT_EQ(installer.RunQuiet("\"/P:" + p.dir + "\"").exitCode, 0);
  ExpectAllMade(made, true, "after the second installation");
  EXPECT_EQ(ReadFileText(p.dir + "my notes.txt"), "mine");
  // ...and goes again; then the sibling, after which the vendor's menu folder is gone.
  EXPECT_EQ(RunUninstaller("\"" + p.dir + "uninstall.exe\" /Q", temp).exitCode, kUninstallRemoved);
  ExpectUninstallerGone(p.dir, temp);
  ExpectAllMade(made, false, "after the second removal");
  EXPECT_EQ(RunUninstaller("\"" + sibling.dir + "uninstall.exe\" /Q", temp).exitCode,
            kUninstallRemoved);
  ExpectUninstallerGone(sibling.dir, temp);
  EXPECT_FALSE(FolderExists(sibling.dir)) << "a program directory without user files goes";
  EXPECT_FALSE(FolderExists(p.vendorMenu));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "." + p.takenExt));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Software\\KvUninstTest\\" + sibling.tag));
  EXPECT_TRUE(FolderExists(p.sharedFolder)) << "a copy's folder is not the product's";
  EXPECT_EQ(CountFolderEntries(p.sharedFolder), 0);
}

// The interactive run, started by the programs list's command as written, in a program directory
// whose path has a blank: the question answered both ways, then deleting everything both ways.
TEST(Uninstall, AUserAnswersTheQuestionsOfTheRecordsLanguage) {
  const std::string vendor = Tag("AskVendor");
  TestInstaller installer("uninstall-interactive");
  Product p = Describe(Tag("Ask"), vendor, installer);
  p.dir = installer.folder() + "My Tool\\";
  Cleanup cleanup;
  AddCleanup(cleanup, p);
  BuildProduct(installer, p, vendor, false, "Language=German.lng\r\n");
  // The record carries the texts of the language the user installed in.
  const std::string title = p.tag + " entfernen";
  const std::string question = "Soll " + p.tag + " entfernt werden?";
  const std::string deleteAll = "Auch alle eigenen Dateien loeschen?";
  installer.AddSetupFile("German.lng",
                         "[Uninstaller]\r\nTitel=" + title + "\r\nMsg=" + question +
                             "\r\nDelAll=" + deleteAll + "\r\nStatus=Alles entfernt.\r\n"
                             "Ready=Fertig\r\n");
  ASSERT_TRUE(installer.Build()) << installer.error();
  const std::string temp = FreshFolder(installer.folder() + "untemp\\");
  const std::vector<Made> made = WhatTheInstallationMade(p);
  auto install = [&] {
    ASSERT_EQ(installer.RunQuiet("\"/P:" + p.dir + "\"").exitCode, 0);
    ExpectAllMade(made, true, "after the installation");
    ASSERT_TRUE(WriteFileText(p.dir + "my notes.txt", "mine"));
  };
  // As the system's programs list does: the command as written (quoted), and unquoted below.
  auto programsListCommand = [&] {
    return RegText(HKEY_LOCAL_MACHINE, kEntryRoot + p.guid, "UninstallString");
  };
  const DialogAnswer outcome{" " + title, kUninstallOk, "Alles entfernt."};

  install();
  ASSERT_EQ(programsListCommand(), "\"" + p.dir + "uninstall.exe\"") << "quoted: it holds a blank";
  InstallerRun no = RunUninstaller(programsListCommand(), temp, {{title, IDNO, question}});
  EXPECT_EQ(no.exitCode, kUninstallCancelled);
  ASSERT_EQ(no.dialogs.size(), 1u);
  EXPECT_TRUE(no.dialogs[0].answered);
  ExpectAllMade(made, true, "after the answer No");
  EXPECT_TRUE(WaitUntil([&] { return CountFolderEntries(temp) == 0; }, 20000));

  InstallerRun keep = RunUninstaller(
      programsListCommand(), temp, {{title, IDYES, question}, {title, IDNO, deleteAll}, outcome});
  EXPECT_EQ(keep.exitCode, kUninstallRemoved);
  ASSERT_EQ(keep.dialogs.size(), 3u);
  for (const ShownDialog& dialog : keep.dialogs) EXPECT_TRUE(dialog.answered) << dialog.title;
  EXPECT_NE(keep.dialogs[2].text.find("Fertig"), std::string::npos) << keep.dialogs[2].text;
  EXPECT_NE(keep.dialogs[2].text.find(p.tag), std::string::npos) << "the product's name";
  ExpectUninstallerGone(p.dir, temp);
  ExpectAllMade(made, false, "after the removal");
  EXPECT_EQ(ReadFileText(p.dir + "my notes.txt"), "mine");
  EXPECT_EQ(CountFolderEntries(p.dir), 1);

  // Again, and this time the user's files go too: the whole program directory.
  install();
  ASSERT_TRUE(WriteFileText(p.dir + "help\\mine.txt", "mine"));
  // Unquoted, as an entry written by an older installer holds it.
  InstallerRun all = RunUninstaller(
      p.dir + "uninstall.exe", temp,
      {{title, IDYES, question}, {title, IDYES, deleteAll}, outcome});
  EXPECT_EQ(all.exitCode, kUninstallRemoved);
  EXPECT_EQ(all.dialogs.size(), 3u);
  ExpectUninstallerGone(p.dir, temp);
  ExpectAllMade(made, false, "after deleting everything");
  EXPECT_TRUE(WaitUntil([&] { return !FolderExists(p.dir); }, 20000));
}

}  // namespace
