// User tasks carried out by real quiet installations: installers built with kvpack.exe, run with
// /Q under Wine, their effects and the task records of uninstall.dat read back afterwards.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/folders.h"
#include "installer_builder.h"
#include "win32_helpers.h"

namespace {

// Every file-association question carries this title. The run below supplies two answers for it,
// and the checks then make sure no dialog with any other title appeared.
const std::string kAssociationTitle = "Associate File Extension";

// The process id keeps link names, registry keys and the GUID of one test process apart from those
// of another.
std::string Tag() { return "KvRun" + std::to_string(GetCurrentProcessId()); }

// Keeps only keys in group UserTask whose names begin with "Task": rfind at position 0 is a prefix
// test. "Number" and all other groups are left out. The values stay in the order the record lists
// them, so the result can be compared with a list of "type|..." strings.
std::vector<std::string> TaskRecords(const std::vector<IniLine>& record) {
  std::vector<std::string> tasks;
  for (const IniLine& line : record)
    if (line.group == "UserTask" && line.key.rfind("Task", 0) == 0) tasks.push_back(line.value);
  return tasks;
}

// Removes what an installation of these tests leaves outside its work folder.
struct Cleanup {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::pair<HKEY, std::string>> keys;
  // Runs when the test's scope ends, and also when a failed ASSERT returns early. Each deletion's
  // result is ignored, so entries that were never created cost nothing. Registry trees are removed
  // last, each under the root paired with it.
  ~Cleanup() {
    for (const std::string& file : files) DeleteFileA(file.c_str());
    for (const std::string& folder : folders) DeleteFolderTree(folder);
    for (const auto& [root, key] : keys) DeleteRegTree(root, key);
  }
};

// `extra` is inserted inside [Task] right after Desktop=0. `userTasks` becomes the whole
// [UserTask] group, which ends the text. Its GUID, {tag-tasks}, names the uninstall entry each
// test removes.
std::string Descriptor(const std::string& tag, const std::string& extra,
                       const std::string& userTasks) {
  return "[Settings]\r\nLanguage=English.lng\r\nProgExe=" + tag + ".exe\r\n"
         "[Info]\r\nTitel=Task Test\r\nVersion=1.0\r\nGUID={" + tag + "-tasks}\r\n"
         "[StartMenue]\r\nDefaultDir=" + tag + "Menu\r\nProgLink=" + tag + "\r\n"
         "[Task]\r\nDesktop=0\r\n" + extra +
         "[UserTask]\r\n" + userTasks;
}

TEST(UserTasks, EveryTaskTypeWithItsFieldsPlaceholdersAndRecord) {
  const std::string tag = Tag();
  const std::string exe = tag + ".exe";
  // The three association lines add the suffixes r, q and n to this extension. That gives one
  // extension per type-10 line, so each can be checked and removed on its own.
  const std::string ext = "kv" + std::to_string(GetCurrentProcessId());
  const std::string desktop = ResolveFolder(0);
  const std::string startUp = ResolveFolder(7);
  const std::string system = ResolveFolder(-2);
  // Start-menu links land in the product's menu subfolder, named by [StartMenue] DefaultDir in
  // Descriptor, with a trailing backslash.
  const std::string menu = ResolveFolder(2) + tag + "Menu\\";
  // An empty folder would turn the expected paths and the cleanup targets into bare relative
  // names.
  ASSERT_FALSE(desktop.empty());
  ASSERT_FALSE(system.empty());

  TestInstaller installer("user-tasks-all");
  const std::string dir = installer.ProgramDir();
  // Markers written by the two batch files that type 9 starts. Both lie in the test folder, so
  // reading them needs nothing from outside it.
  const std::string marker = installer.folder() + "system-file-ran.txt";
  const std::string productMarker = installer.folder() + "product-file-ran.txt";
  // On its own this name is longer than MAX_PATH (260), so Task26 cannot produce a usable target.
  // It leaves no record.
  const std::string longName(300, 'a');

  // Declared after the installer, so it is destroyed before it. It lists every link, folder and
  // key a task line may create outside the work folder, plus the uninstall entry under
  // Descriptor's GUID.
  Cleanup cleanup;
  cleanup.files = {desktop + tag + "Desk.lnk", desktop + tag + "Url.lnk",
                   desktop + tag + "Wrap.lnk", startUp + tag + "Start.lnk",
                   system + tag + ".bat"};
  cleanup.folders = {menu};
  cleanup.keys = {{HKEY_CURRENT_USER, "Software\\KvRunTest\\" + tag},
                  {HKEY_CLASSES_ROOT, "." + ext + "r"},
                  {HKEY_CLASSES_ROOT, ext + "r_auto_file"},
                  {HKEY_CLASSES_ROOT, "." + ext + "q"},
                  {HKEY_CLASSES_ROOT, ext + "q_auto_file"},
                  {HKEY_CLASSES_ROOT, "Applications\\" + exe},
                  {HKEY_CURRENT_USER,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + ext + "r"},
                  {HKEY_CURRENT_USER,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + ext + "q"},
                  {HKEY_LOCAL_MACHINE,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{" + tag + "-tasks}"}};

  // Number=32 makes the installer consider Task1 to Task32. Task15 is missing and Task16 is empty,
  // yet Task17 onwards still run. From Task21 on, most lines carry an unknown type, a path that
  // climbs out with "..", an overlong name, 5000 empty fields or an invalid root. Together with
  // types 7 and 8, these leave no record, as the expected list below shows.
  const std::string tasks =
      "Number=32\r\n"
      "Task1=0|" + tag + "Desk|" + exe + "|0|icons\\app.ico|-a 1\r\n"
      "Task2=1|Sub\\Menu Link.lnk|" + exe + "|-1|icons\\app.ico|\r\n"
      "Task3=1|Upper.LNK|" + exe + "|1|missing.ico|\r\n"
      "Task4=2|" + tag + "Url|https://example.com/a||\r\n"
      "Task5=3|Web|https://example.com/b|0|%System%shell32.dll\r\n"
      "Task6=4|" + tag + "Start|%Windows%notepad.exe|0||/x\r\n"
      "Task7=5|copied.txt|extra.txt|%ProgDir%data\\\r\n"
      "Task8=5|relative.txt|extra.txt|\r\n"
      "Task9=6|2147483649|Software\\KvRunTest\\" + tag + "|Path|%InstallDir%bin\r\n"
      "Task10=6|-2147483647|Software\\KvRunTest\\" + tag + "|Other|x%ProgDir%y\r\n"
      "Task11=7|anything|at|all\r\n"
      "Task12=8|conf\\app.ini|Paths|Dir|%ProgramFiles%X;%InstallDir%;%LanguageID%;%StartMenuDir%\r\n"
      "Task13=8|new.ini||Lead|v\r\n"
      "Task14=9|%ProgDir%|tool.bat|0\r\n"
      "Task16=\r\n"
      "Task17=10|" + exe + "|" + ext + "r|Kv Test File|0|icons\\app.ico|1\r\n"
      "Task18=10|" + exe + "|" + ext + "q||-1||\r\n"
      "Task19=10|" + exe + "|" + ext + "n|No|0||yes\r\n"
      "Task20=256|" + tag + "Wrap|" + exe + "|0||\r\n"
      "Task21=11|x\r\n"
      "Task22=-1|x\r\n"
      "Task23=99999999999|x\r\n"
      "Task24=1|..\\..\\Escape|" + exe + "|0||\r\n"
      "Task25=8|..\\outside.ini|G|K|V\r\n"
      "Task26=5|" + longName + "|extra.txt|%ProgDir%\r\n"
      "Task27=" + std::string(5000, '|') + "\r\n"
      "Task28=6|12345|Software\\KvRunTest\\" + tag + "|Bad|x\r\n"
      "Task29=9|%System%|" + tag + ".bat|0\r\n"
      "Task30=9|%ProgDir%sub dir\\|comp.dll|1\r\n"
      "Task31=10||\r\n";
  // StartMenu=1 is what puts type-1 and type-3 links below `menu`. The second test shows them
  // going to the installer's current folder without it.
  installer.SetSetupIni(Descriptor(tag, "StartMenu=1\r\n", tasks));
  installer.AddSetupFile("English.lng", "[Install]\r\nHelp=Help\r\n");
  installer.AddSetupFile("extra.txt", "extra");
  // The system batch file is a setup file, which Task29 copies to the system folder and starts.
  // tool.bat and comp.dll are product files, named by Task14 and Task30 in the program folder.
  installer.AddSetupFile(tag + ".bat", "@echo system>\"" + marker + "\"\r\n");
  installer.AddProductFile(exe, "not really a program");
  installer.AddProductFile("icons\\app.ico", "icon");
  installer.AddProductFile("conf\\app.ini", "[Old]\r\nKeep=1\r\n");
  installer.AddProductFile("tool.bat", "@echo product>\"" + productMarker + "\"\r\n");
  installer.AddProductFile("sub dir\\comp.dll", "not a library");
  ASSERT_TRUE(installer.Build()) << installer.error();

  // The answers go to the questions in the order they come. Yes goes to Task18's extension q and
  // No to Task19's extension n, as the dialog texts checked below confirm.
  InstallerRun run = installer.RunQuiet("\"/P:" + dir + "\"",
                                        {{kAssociationTitle, IDYES}, {kAssociationTitle, IDNO}});
  ASSERT_EQ(run.exitCode, 0);

  // Only the two questions were asked (field 7 "1" registers without one, "yes" still asks).
  ASSERT_EQ(run.dialogs.size(), 2u);
  for (const ShownDialog& dialog : run.dialogs) {
    EXPECT_TRUE(dialog.answered) << dialog.title;
    EXPECT_EQ(dialog.title, kAssociationTitle);
  }
  // Both texts end in two spaces and are compared exactly.
  EXPECT_EQ(run.dialogs[0].text, "Associate File Extension '*." + ext + "q' with the program?  ");
  EXPECT_EQ(run.dialogs[1].text, "Associate File Extension '*." + ext + "n' with the program?  ");

  // Task records in the order of creation.
  std::vector<IniLine> record = ReadIniLines(dir + "uninstall.dat");
  // Task3's "Upper.LNK" still gets ".lnk" appended. Task8's target is recorded as given, relative.
  // Task10's -2147483647 is the signed 32-bit form of 0x80000001, the value of HKEY_CURRENT_USER,
  // so both lines record 2147483649. Task14 and Task30 record the system folder before the file.
  // Task19 (answered No) and Task29 leave no record.
  const std::vector<std::string> expected = {
      "0|" + desktop + tag + "Desk.lnk",
      "1|" + menu + "Sub\\Menu Link.lnk",
      "1|" + menu + "Upper.LNK.lnk",
      "2|" + desktop + tag + "Url.lnk",
      "3|" + menu + "Web.lnk",
      "4|" + startUp + tag + "Start.lnk",
      "5|" + dir + "data\\copied.txt",
      "5|relative.txt",
      "6|2147483649|Software\\KvRunTest\\" + tag + "|Path",
      "6|2147483649|Software\\KvRunTest\\" + tag + "|Other",
      "9|" + system + "|" + dir + "tool.bat",
      "10|" + ext + "r|" + exe,
      "10|" + ext + "q|" + exe,
      "0|" + desktop + tag + "Wrap.lnk",
      "9|" + system + "|" + dir + "sub dir\\comp.dll",
  };
  EXPECT_EQ(TaskRecords(record), expected);
  // Number is rewritten to the count of records actually written, 15 here, not the 32 of the
  // descriptor.
  EXPECT_EQ(IniValue(record, "UserTask", "Number"), std::to_string(expected.size()));

  // Types 0, 1 and 4: shortcuts to product files with their icon rules.
  ShortcutInfo desk = ReadShortcut(desktop + tag + "Desk.lnk");
  ASSERT_TRUE(desk.ok);
  EXPECT_EQ(desk.target, dir + exe);
  EXPECT_EQ(desk.arguments, "-a 1");
  // The working folder is the folder that holds the target.
  EXPECT_EQ(desk.workingFolder, dir);
  EXPECT_EQ(desk.iconFile, dir + "icons\\app.ico");
  EXPECT_EQ(desk.iconIndex, 0);

  ShortcutInfo sub = ReadShortcut(menu + "Sub\\Menu Link.lnk");
  ASSERT_TRUE(sub.ok) << "the link name's subfolder is made below the start-menu folder";
  EXPECT_EQ(sub.iconFile, dir + exe) << "icon index -1 ignores the icon file";
  EXPECT_EQ(sub.iconIndex, 0);

  ShortcutInfo upper = ReadShortcut(menu + "Upper.LNK.lnk");
  ASSERT_TRUE(upper.ok);
  EXPECT_EQ(upper.iconFile, dir + exe) << "a missing icon file falls back to the target";
  EXPECT_EQ(upper.iconIndex, 1);

  ShortcutInfo start = ReadShortcut(startUp + tag + "Start.lnk");
  ASSERT_TRUE(start.ok);
  // Task6's %Windows% resolves to the same folder as ResolveFolder(-3).
  EXPECT_EQ(start.target, ResolveFolder(-3) + "notepad.exe") << "a placeholder target";
  EXPECT_EQ(start.arguments, "/x");

  ShortcutInfo wrapped = ReadShortcut(desktop + tag + "Wrap.lnk");
  EXPECT_TRUE(wrapped.ok) << "type 256 is type 0";

  // Types 2 and 3: internet shortcuts with url.dll or the named icon.
  ShortcutInfo url = ReadShortcut(desktop + tag + "Url.lnk");
  ASSERT_TRUE(url.ok);
  // Task4 names no icon, so the link takes url.dll from the system folder with index 0. Task5's
  // %System%shell32.dll resolves to that folder's shell32.dll.
  EXPECT_EQ(url.iconFile, system + "url.dll");
  EXPECT_EQ(url.iconIndex, 0);
  ShortcutInfo web = ReadShortcut(menu + "Web.lnk");
  ASSERT_TRUE(web.ok);
  EXPECT_EQ(web.iconFile, system + "shell32.dll");

  // Type 5: copies below the product and relative to the installer's current folder.
  EXPECT_EQ(ReadFileText(dir + "data\\copied.txt"), "extra");
  // Task8 gave an empty target folder, so the copy went to the installer's current folder, the
  // test folder.
  EXPECT_EQ(ReadFileText(installer.folder() + "relative.txt"), "extra");

  // Type 6: both spellings of HKEY_CURRENT_USER, with the installation directory put in.
  std::string value;
  ASSERT_TRUE(ReadRegString(HKEY_CURRENT_USER, "Software\\KvRunTest\\" + tag, "Path", &value));
  EXPECT_EQ(value, dir + "bin");
  ASSERT_TRUE(ReadRegString(HKEY_CURRENT_USER, "Software\\KvRunTest\\" + tag, "Other", &value));
  EXPECT_EQ(value, "x" + dir + "y");
  // Task28's root 12345 is no valid key, so no value Bad exists.
  EXPECT_FALSE(ReadRegString(HKEY_CURRENT_USER, "Software\\KvRunTest\\" + tag, "Bad", &value));

  // Type 8: placeholders in order; an existing file keeps its other groups; no group = leading.
  std::vector<IniLine> conf = ReadIniLines(dir + "conf\\app.ini");
  EXPECT_EQ(IniValue(conf, "Old", "Keep"), "1");
  // Placeholders resolve in place. %ProgramFiles% becomes ResolveFolder(-6), %InstallDir% the
  // program folder, %LanguageID% 0 and %StartMenuDir% the menu folder with its backslash. This
  // gives, for example, "<ProgramFiles>X;<dir>;0;<menu>".
  EXPECT_EQ(IniValue(conf, "Paths", "Dir"),
            ResolveFolder(-6) + "X;" + dir + ";0;" + menu)
      << "no language detection took place: the language number is 0";
  // Task13's group field is empty, so Lead=v is written before any group header. IniValue finds it
  // under the empty group name.
  EXPECT_EQ(IniValue(ReadIniLines(dir + "new.ini"), "", "Lead"), "v");

  // Type 9: the product's file is started (and waited for); a system file is copied and started.
  EXPECT_EQ(ReadFileText(productMarker).substr(0, 7), "product");
  // The file's presence shows that Task29 copied the setup file into the system folder before
  // starting it.
  EXPECT_TRUE(FileExists(system + tag + ".bat"));
  EXPECT_EQ(ReadFileText(marker).substr(0, 6), "system");

  // Type 10: with and without icon, after Yes; nothing after No.
  ASSERT_TRUE(ReadRegString(HKEY_CLASSES_ROOT, "." + ext + "r", "", &value));
  // For extension r, the class name is the extension plus "_auto_file". Its default value is
  // Task17's description, and its DefaultIcon is Task17's icon file with index 0.
  EXPECT_EQ(value, ext + "r_auto_file");
  ASSERT_TRUE(ReadRegString(HKEY_CLASSES_ROOT, ext + "r_auto_file", "", &value));
  EXPECT_EQ(value, "Kv Test File");
  ASSERT_TRUE(ReadRegString(HKEY_CLASSES_ROOT, ext + "r_auto_file\\DefaultIcon", "", &value));
  EXPECT_EQ(value, dir + "icons\\app.ico,0");
  ASSERT_TRUE(ReadRegString(HKEY_CLASSES_ROOT, "Applications\\" + exe + "\\shell\\open\\command",
                            "", &value));
  EXPECT_EQ(value, "\"" + dir + exe + "\" \"%1\"");
  ASSERT_TRUE(ReadRegString(HKEY_CLASSES_ROOT, "." + ext + "q", "", &value));
  // Task18 gives no icon and index -1, so no DefaultIcon key is made. The No answer for n leaves
  // even the extension key out.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, ext + "q_auto_file\\DefaultIcon"));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "." + ext + "n"));

  // Unsafe and absurd lines left nothing behind.
  EXPECT_FALSE(FileExists(ResolveFolder(2) + "Escape.lnk"));
  EXPECT_FALSE(FileExists(installer.folder() + "outside.ini"));
  EXPECT_FALSE(FileExists(desktop + ".lnk"));
}

TEST(UserTasks, TaskNumberRulesAndStartMenuLinksWithoutStartMenuFolder) {
  // The "n" suffix keeps the GUID, link names and uninstall key apart from those of the first
  // test.
  const std::string tag = Tag() + "n";
  // The first four cases show that a Number that is absent, zero, negative or not a number runs no
  // task, although Task1 and Task2 are present.
  struct Case {
    const char* name;
    std::string number;
    std::vector<std::string> records;
  } cases[] = {
      {"missing", "", {}},
      {"zero", "Number=0\r\n", {}},
      {"negative", "Number=-3\r\n", {}},
      {"text", "Number=many\r\n", {}},
      // 65537 keeps its low 16 bits: 1.
      {"wrapped", "Number=65537\r\n", {"1|" + tag + "One.lnk"}},
      {"dense", "Number=2\r\n", {"1|" + tag + "One.lnk", "5|two.txt"}},
  };
  // Each case builds and runs its own installer in a folder named after the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestInstaller installer(std::string("user-tasks-number-") + c.name);
    // Without start-menu shortcuts a type-1 link goes to the installer's current folder.
    installer.SetSetupIni(Descriptor(tag, "", c.number + "Task1=1|" + tag + "One|" + tag +
                                                  ".exe|0||\r\nTask2=5|two.txt|extra.txt|\r\n"));
    installer.AddSetupFile("extra.txt", "x");
    installer.AddProductFile(tag + ".exe", "x");
    ASSERT_TRUE(installer.Build()) << installer.error();
    Cleanup cleanup;
    // Only the uninstall entry needs removing: the link and the copy lie in the test folder.
    cleanup.keys = {{HKEY_LOCAL_MACHINE,
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{" + tag + "-tasks}"}};
    InstallerRun run = installer.RunQuiet("\"/P:" + installer.ProgramDir() + "\"");
    ASSERT_EQ(run.exitCode, 0);
    // There are no association lines, so a quiet run shows no dialog at all.
    EXPECT_TRUE(run.dialogs.empty());
    std::vector<IniLine> record = ReadIniLines(installer.ProgramDir() + "uninstall.dat");
    EXPECT_EQ(TaskRecords(record), c.records);
    EXPECT_EQ(IniValue(record, "UserTask", "Number"), std::to_string(c.records.size()));
    // Without start-menu shortcuts, the record's StartMenu setting reads as empty.
    EXPECT_EQ(IniValue(record, "Settings", "StartMenu"), "");
    // The link exists exactly when Task1 ran, which the expected records tell.
    EXPECT_EQ(FileExists(installer.folder() + tag + "One.lnk"), !c.records.empty());
  }
}

}  // namespace
