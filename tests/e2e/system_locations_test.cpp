// Where a quiet installation lands on the Windows it runs on: the program directory in the
// Program Files folder of 32-bit programs, the installed-programs entry where the system's
// programs list finds it, the install settings where the next run reads them, associations and
// registry values of the user tasks where the shell and the uninstaller look, and working
// shortcuts. Runs in the 32-bit test prefix and in the 64-bit one (KV_EXPECT_WOW64=1), where the
// 32-bit installer runs through WoW64 and its registry writes are redirected as on 64-bit Windows.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/placeholders.h"
#include "install/folders.h"
#include "install/install_settings.h"
#include "installer_builder.h"
#include "platform/run_state.h"
#include "run_program.h"
#include "setup/exit_codes.h"
#include "win32_helpers.h"

namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Tag() { return "KvSys" + std::to_string(GetCurrentProcessId()); }

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A string value read through one registry view: KEY_WOW64_32KEY is what 32-bit programs see,
// KEY_WOW64_64KEY what 64-bit programs (the shell, the programs list) see. On 32-bit Windows
// both are the one registry.
std::string ValueInView(HKEY root, const std::string& key, const std::string& name, REGSAM view) {
  HKEY opened;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS)
    return "<no key>";
  char data[1024] = {};
  DWORD size = sizeof data - 1, type = 0;
  LONG status = RegQueryValueExA(opened, name.c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : "<no value>";
}

// The system's list of installed programs, as Wine's programs list reads it: the native
// uninstaller program (64-bit on 64-bit Windows, reached through Sysnative from this 32-bit
// program), one "key|||display name" line per entry.
std::string SystemProgramsList(const std::string& outputFile) {
  const std::string program =
      RunsOnWow64() ? ResolveFolder(kFolderWindows) + "Sysnative\\uninstaller.exe" : "uninstaller.exe";
  RunWithOutputTo("\"" + program + "\" --list", outputFile);
  return ReadFileText(outputFile);
}

}  // namespace

TEST(SystemLocations, QuietInstallLandsWhereTheSystemAndTheNextRunLook) {
  const bool wow64 = RunsOnWow64();
  if (Environment("KV_EXPECT_WOW64") == "1")
    ASSERT_TRUE(wow64) << "the 64-bit prefix runs 32-bit programs through WoW64";

  // The Program Files folder of 32-bit programs: "Program Files (x86)" on 64-bit Windows.
  const std::string programFiles = Environment(wow64 ? "ProgramFiles(x86)" : "ProgramFiles");
  ASSERT_FALSE(programFiles.empty());
  if (wow64) {
    EXPECT_NE(programFiles.find("(x86)"), std::string::npos) << programFiles;
    EXPECT_NE(programFiles, Environment("ProgramW6432"));
  }

  const std::string tag = Tag();
  const std::string guid = "{" + tag + "}";
  const std::string exe = tag + ".exe";
  const std::string ext = "kv" + std::to_string(GetCurrentProcessId()) + "s";
  const std::string dir = programFiles + "\\" + tag + " Suite\\";
  const std::string desktopLink = ResolveFolder(kFolderDesktop) + tag + " Tool.lnk";
  const std::string menu = ResolveFolder(kFolderPrograms) + tag + "Menu\\";
  const std::string taskKey = "Software\\KvSysTest\\" + tag;
  const std::string settingsKey = "SOFTWARE\\Kestravon\\" + guid;

  TestInstaller installer("system-locations");
  const std::string savedDir = installer.folder() + "Saved Place\\";
  struct Cleanup {
    std::string dir, savedDir, link, menu, guid, taskKey, settingsKey, ext, exe;
    ~Cleanup() {
      DeleteFolderTree(dir);
      DeleteFolderTree(savedDir);
      DeleteFileA(link.c_str());
      DeleteFolderTree(menu);
      DeleteRegTree(HKEY_LOCAL_MACHINE, kUninstallKey + guid);
      DeleteRegTree(HKEY_LOCAL_MACHINE, taskKey);
      DeleteRegTree(HKEY_CURRENT_USER, settingsKey);
      DeleteRegTree(HKEY_CLASSES_ROOT, "." + ext);
      DeleteRegTree(HKEY_CLASSES_ROOT, ext + "_auto_file");
      DeleteRegTree(HKEY_CLASSES_ROOT, "Applications\\" + exe);
      DeleteRegTree(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + ext);
    }
  } cleanup{dir, savedDir, desktopLink, menu, guid, taskKey, settingsKey, ext, exe};

  installer.SetSetupIni(
      "[Settings]\r\nProgExe=" + exe + "\r\nDefaultDir=%ProgramFiles%" + tag + " Suite\r\n"
      "[Info]\r\nTitel=System Tool\r\nVersion=1.0\r\nGUID=" + guid + "\r\n"
      "[StartMenue]\r\nDefaultDir=" + tag + "Menu\r\nProgLink=" + tag + " Tool\r\n"
      "[Task]\r\nDesktop=1\r\nStartMenu=1\r\n"
      "[UserTask]\r\nNumber=2\r\n"
      "Task1=10|" + exe + "|" + ext + "|Kv System File|0||1\r\n"
      "Task2=6|2147483650|" + taskKey + "|Dir|%InstallDir%\r\n");
  installer.AddProductFile(exe, "not really a program");
  ASSERT_TRUE(installer.Build()) << installer.error();

  InstallerRun run = installer.RunQuiet();
  ASSERT_EQ(run.exitCode, kExitInstalled);
  EXPECT_TRUE(run.dialogs.empty());
  EXPECT_EQ(CountFolderEntries(installer.TempDir()), 0);

  // The program directory, under the 32-bit programs' folder.
  EXPECT_EQ(ReadFileText(dir + exe), "not really a program") << dir;
  EXPECT_EQ(IniValue(ReadIniLines(dir + "uninstall.dat"), "Settings", "ProgDir"), dir);

  // The installed-programs entry: in the 32-bit view, which on 64-bit Windows is the
  // Wow6432Node branch of the 64-bit one, and so in the system's list of programs. Its command
  // is quoted: the path holds blanks.
  const std::string entry = kUninstallKey + guid;
  EXPECT_EQ(ValueInView(HKEY_LOCAL_MACHINE, entry, "UninstallString", KEY_WOW64_32KEY),
            "\"" + dir + "uninstall.exe\"");
  EXPECT_EQ(ValueInView(HKEY_LOCAL_MACHINE, entry, "DisplayName", KEY_WOW64_32KEY),
            "System Tool  1.0");
  if (wow64) {
    EXPECT_EQ(ValueInView(HKEY_LOCAL_MACHINE, entry, "DisplayName", KEY_WOW64_64KEY), "<no key>");
    EXPECT_EQ(ValueInView(HKEY_LOCAL_MACHINE,
                          "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid,
                          "DisplayName", KEY_WOW64_64KEY),
              "System Tool  1.0");
  }
  const std::string list = SystemProgramsList(installer.folder() + "programs.txt");
  EXPECT_NE(list.find(guid + "|||System Tool  1.0"), std::string::npos) << list;

  // A registry value of the user tasks on HKEY_LOCAL_MACHINE goes where the installer's other
  // writes go, and where the (32-bit) uninstaller will look for it by its task record.
  EXPECT_EQ(ValueInView(HKEY_LOCAL_MACHINE, taskKey, "Dir", KEY_WOW64_32KEY), dir);
  EXPECT_NE(ReadFileText(dir + "uninstall.dat").find("6|2147483650|" + taskKey + "|Dir"),
            std::string::npos);

  // The association is seen by the 64-bit shell too (Windows shares these keys between views),
  // with the program's path quoted in its command.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    SCOPED_TRACE(view == KEY_WOW64_32KEY ? "32-bit view" : "64-bit view");
    EXPECT_EQ(ValueInView(HKEY_CLASSES_ROOT, "." + ext, "", view), ext + "_auto_file");
    EXPECT_EQ(ValueInView(HKEY_CLASSES_ROOT, "Applications\\" + exe + "\\shell\\open\\command", "", view),
              "\"" + dir + exe + "\" \"%1\"");
  }

  // Shortcuts lead to the installed program.
  for (const std::string& link : {desktopLink, menu + tag + " Tool.lnk"}) {
    SCOPED_TRACE(link);
    const ShortcutInfo shortcut = ReadShortcut(link);
    ASSERT_TRUE(shortcut.ok);
    EXPECT_EQ(shortcut.target, dir + exe);
    EXPECT_TRUE(FileExists(shortcut.target));
    EXPECT_EQ(shortcut.workingFolder, dir);
  }

  // The install settings, which the wizard writes with this function, lie in the user's part of
  // the registry that both views share; the next run proposes the directory they name.
  g_run.setup.guid = guid;
  WriteInstallSettings(savedDir, tag + "Menu", true);
  g_run = RunState{};
  EXPECT_EQ(ValueInView(HKEY_CURRENT_USER, settingsKey, "InstallDir", KEY_WOW64_64KEY), savedDir);
  run = installer.RunQuiet();
  ASSERT_EQ(run.exitCode, kExitInstalled);
  EXPECT_EQ(ReadFileText(savedDir + exe), "not really a program");
  EXPECT_EQ(ValueInView(HKEY_LOCAL_MACHINE, entry, "UninstallString", KEY_WOW64_32KEY),
            "\"" + savedDir + "uninstall.exe\"");

  // The uninstaller (src/uninstall) is to remove all of the above: its run and checks belong
  // here once it exists, for both prefixes.
}
