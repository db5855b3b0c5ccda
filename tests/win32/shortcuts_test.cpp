// Shortcut files written through the shell's link object and read back through it under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/placeholders.h"
#include "install/folders.h"
#include "install/shortcuts.h"
#include "platform/run_state.h"
#include "win32_helpers.h"

// Each case writes a link and reads it back through the shell's link object; an icon file of "|"
// reads back as the target itself at index 0, even when -1 was passed, while a named icon file
// keeps the given index.
TEST(CreateShortcut, WritesTheFieldsThatReadBack) {
  TempFolder temp("kvlnk");
  struct Case {
    const char* name;
    std::string target, workingFolder, arguments, description, iconFile;
    int showCommand, hotKey, iconIndex;
    std::string expectedIcon;
    int expectedIndex;
  };
  // The target folder's name contains a space, and the third case shows the target need not exist
  // for the link to be written.
  const std::string app = temp.path() + "App Folder\\App.exe";
  const Case cases[] = {
      {"icon of the target", app, temp.path() + "App Folder\\", "-x \"a b\"", "", "|", 1, 0, -1,
       app, 0},
      {"own icon and index", app, "", "", "About the app", "C:\\icons\\set.dll", SW_SHOWMAXIMIZED, 0x0641, 3,
       "C:\\icons\\set.dll", 3},
      {"target that does not exist", temp.path() + "missing\\Gone.exe", "", "", "", "|", 1, 0, 0,
       temp.path() + "missing\\Gone.exe", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each link file is named after its case, so the cases never overwrite each other's links.
    std::string link = temp.path() + std::string(c.name) + ".lnk";
    EXPECT_TRUE(CreateShortcut(c.target, link, c.workingFolder, c.arguments, c.showCommand,
                               c.description, c.hotKey, c.iconFile, c.iconIndex));
    ShortcutInfo read = ReadShortcut(link);
    ASSERT_TRUE(read.ok);
    // Paths are compared with SamePath, while arguments, description, index, show command and hot
    // key must read back exactly as written.
    EXPECT_TRUE(SamePath(read.target, c.target)) << read.target;
    EXPECT_EQ(read.arguments, c.arguments);
    EXPECT_TRUE(SamePath(read.workingFolder, c.workingFolder)) << read.workingFolder;
    EXPECT_EQ(read.description, c.description);
    EXPECT_TRUE(SamePath(read.iconFile, c.expectedIcon)) << read.iconFile;
    EXPECT_EQ(read.iconIndex, c.expectedIndex);
    EXPECT_EQ(read.showCommand, c.showCommand);
    EXPECT_EQ(read.hotKey, c.hotKey);
  }
}

TEST(CreateShortcut, OverwritesAnExistingLinkAndReportsAFailedSave) {
  TempFolder temp("kvlnk");
  std::string link = temp.path() + "Tool.lnk";
  // Arguments in order: target, link file, working folder, arguments, show command, description,
  // hot key, icon file, icon index.
  ASSERT_TRUE(CreateShortcut("C:\\old\\Old.exe", link, "", "", 1, "", 0, "|", 0));
  // Writing over an existing link replaces it: the target and arguments read back are the second
  // call's.
  ASSERT_TRUE(CreateShortcut("C:\\new\\New.exe", link, "", "--new", 1, "", 0, "|", 0));
  ShortcutInfo read = ReadShortcut(link);
  EXPECT_TRUE(SamePath(read.target, "C:\\new\\New.exe")) << read.target;
  EXPECT_EQ(read.arguments, "--new");

  // The folder of the link file is not created: the save fails and nothing is written.
  std::string orphan = temp.path() + "no folder\\Tool.lnk";
  EXPECT_FALSE(CreateShortcut("C:\\new\\New.exe", orphan, "", "", 1, "", 0, "|", 0));
  EXPECT_FALSE(FileExists(orphan));
}

// The start-menu set, made from a setup descriptor in a private temporary folder.
class StartMenuShortcuts : public ::testing::Test {
 protected:
  // Temp folder, descriptor and install directory all point into temp_, and startMenuPath is
  // cleared so TearDown removes only a folder that this test's call recorded.
  void SetUp() override {
    ResetInterfaceTexts("Demo", "1.0");
    g_run.tempFolder = temp_.path();
    g_run.descriptorPath = temp_.path() + "setup.ini";
    g_run.installDir = temp_.path() + "Program Dir\\";
    g_run.startMenuPath.clear();
    g_run.setup = SetupDescriptor{};
  }
  // The start-menu folder lies in the Programs folder outside temp_, so it is deleted here rather
  // than with the temporary folder.
  void TearDown() override {
    if (!g_run.startMenuPath.empty()) DeleteFolderTree(g_run.startMenuPath);
  }
  static std::string Programs() { return ResolveFolder(kFolderPrograms); }

  TempFolder temp_{"kvmenu"};
};

// The descriptor's [StartMenue] section lists a help file, an address, an extra program, IUpdater
// and Unistall; the program's own shortcut is named by progLink and gets progParameter as its
// arguments.
TEST_F(StartMenuShortcuts, MakesTheProgramAndTheConfiguredShortcuts) {
  const std::string tool = UniqueName("KvTool");
  g_run.setup.progExe = tool + ".exe";
  g_run.setup.progLink = "My Tool";
  g_run.setup.progParameter = "/fast \"x y\"";
  ASSERT_TRUE(WriteFileText(g_run.descriptorPath,
                            "[StartMenue]\r\nHelp=doc\\manual.chm\r\nURL=http://example.com/kv\r\n"
                            "Exe=bin\\Extra.cfg.exe\r\nIUpdater=256\r\nUnistall=1\r\n"));
  CreateStartMenuShortcuts("");

  // No folder given: the program's name up to its first dot names the folder.
  const std::string menu = Programs() + tool + "\\";
  EXPECT_EQ(g_run.startMenuPath, menu);
  ASSERT_TRUE(FolderExists(menu));
  const std::string& dir = g_run.installDir;

  struct Expected {
    std::string link, target, workingFolder, arguments, icon;
  };
  // Targets are resolved against installDir; the extra program's link is named by its file name up
  // to the first dot ("Extra.cfg.exe" gives "Extra") and its working folder is its own folder,
  // while the help link's working folder is the install directory even though the file sits in
  // doc\.
  const Expected expected[] = {
      {"My Tool.lnk", dir + tool + ".exe", dir, g_run.setup.progParameter, dir + tool + ".exe"},
      {"Extra.lnk", dir + "bin\\Extra.cfg.exe", dir + "bin\\", "", dir + "bin\\Extra.cfg.exe"},
      {Text("Install", "Help") + ".lnk", dir + "doc\\manual.chm", dir, "", dir + "doc\\manual.chm"},
      {Text("Install", "Uninstall") + ".lnk", dir + "Uninstall.exe", dir, "",
       dir + "Uninstall.exe"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.link);
    ShortcutInfo read = ReadShortcut(menu + e.link);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(SamePath(read.target, e.target)) << read.target;
    EXPECT_TRUE(SamePath(read.workingFolder, e.workingFolder)) << read.workingFolder;
    EXPECT_EQ(read.arguments, e.arguments);
    EXPECT_TRUE(SamePath(read.iconFile, e.icon)) << read.iconFile;
    EXPECT_EQ(read.iconIndex, 0);
    // A show command of 1 is SW_SHOWNORMAL, and each of these links uses its target as the icon at
    // index 0.
    EXPECT_EQ(read.showCommand, 1);
  }

  // The homepage shortcut opens the address itself, with url.dll's first icon.
  ShortcutInfo homepage = ReadShortcut(menu + Text("Install", "Homepage") + ".lnk");
  ASSERT_TRUE(homepage.ok);
  // Windows keeps the address; Wine's link object stores it as a path below the current folder.
  EXPECT_TRUE(homepage.target == "http://example.com/kv" ||
              homepage.target.find("\\http:\\example.com\\kv") != std::string::npos)
      << homepage.target;
  EXPECT_EQ(homepage.workingFolder, "");
  EXPECT_TRUE(SamePath(homepage.iconFile, UrlIconFile())) << homepage.iconFile;
  EXPECT_EQ(homepage.iconIndex, 0);

  // IUpdater=256 is 0 in its 8 bits: no updater shortcut.
  EXPECT_FALSE(FileExists(menu + Text("StartMenu", "IUpdater") + ".lnk"));
}

// A folder name passed to CreateStartMenuShortcuts is used in place of the one taken from the
// program's name.
TEST_F(StartMenuShortcuts, UsesTheGivenFolderAndTrimmedLanguageNames) {
  const std::string folder = UniqueName("Kv Folder ");
  g_run.setup.progExe = "Tool.exe";
  g_run.setup.progLink = "Tool";
  ASSERT_TRUE(
      WriteFileText(g_run.descriptorPath, "[StartMenue]\r\nIUpdater=1\r\nHelp=manual.chm\r\n"));
  // Names from a language file lose their surrounding blanks.
  IniDocument language;
  // " Hilfe \t" becomes "Hilfe" and "Aktualisierung  " becomes "Aktualisierung", and those trimmed
  // texts name the link files.
  language.Parse("[Install]\r\nHelp= Hilfe \t\r\n[StartMenu]\r\nIUpdater=Aktualisierung  \r\n");
  ReadInterfaceTexts(language);
  CreateStartMenuShortcuts(folder);

  const std::string menu = Programs() + folder + "\\";
  EXPECT_EQ(g_run.startMenuPath, menu);
  EXPECT_TRUE(FileExists(menu + "Hilfe.lnk"));
  // The updater shortcut is made even though no updater was installed.
  ShortcutInfo updater = ReadShortcut(menu + "Aktualisierung.lnk");
  ASSERT_TRUE(updater.ok);
  EXPECT_TRUE(SamePath(updater.target, g_run.installDir + "raVAzuvavi.exe")) << updater.target;
  EXPECT_TRUE(FileExists(menu + "Tool.lnk"));
  // The descriptor has no Unistall entry here, so no uninstall link is made.
  EXPECT_FALSE(FileExists(menu + Text("Install", "Uninstall") + ".lnk"));
}

TEST_F(StartMenuShortcuts, MakesTheFolderEvenWithNothingToLink) {
  const std::string folder = UniqueName("KvEmpty");
  // The descriptor has no [StartMenue] section and an empty ProgExe, so there is nothing to link,
  // yet the folder is still created and recorded.
  ASSERT_TRUE(WriteFileText(g_run.descriptorPath, "[Settings]\r\nProgExe=\r\n"));
  CreateStartMenuShortcuts(folder);
  const std::string menu = Programs() + folder + "\\";
  EXPECT_EQ(g_run.startMenuPath, menu);
  ASSERT_TRUE(FolderExists(menu));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((menu + "*.lnk").c_str(), &data);
  // FindFirstFileA returns INVALID_HANDLE_VALUE when no .lnk file matches; a valid handle means a
  // link was made, and that link's name is printed.
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << data.cFileName;
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}
