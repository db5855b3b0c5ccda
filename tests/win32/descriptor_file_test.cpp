/*
 * Tests for reading the setup descriptor into the global run state g_run, for the install settings
 * saved under HKEY_CURRENT_USER, and for loading a language file. Each test starts from a fresh
 * RunState whose descriptor path points into its own temporary folder, and uses its own product
 * GUID. The first pass reads the descriptor's basic fields; the second pass combines descriptor
 * defaults, saved install settings and command-line switches; the install-time read adds the texts
 * shown during installation. Garbled files must yield the built-in defaults and stay byte for byte
 * as they were.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/interface_texts.h"
#include "dialog_helpers.h"
#include "install/folders.h"
#include "install/install_settings.h"
#include "install/installation.h"
#include "platform/registry.h"
#include "platform/run_state.h"
#include "setup/descriptor_file.h"
#include "win32_helpers.h"
#include "wizard/language.h"

namespace {
// Each test gets a fresh run state, its own temporary folder and its own product GUID.
class DescriptorFile : public ::testing::Test {
 protected:
  // g_run is global, so it is replaced whole; the braced unique GUID keeps each test's settings
  // key apart from any other test.
  void SetUp() override {
    g_run = RunState{};
    g_run.tempFolder = temp_.path();
    g_run.descriptorPath = temp_.path() + "setup.ini";
    guid_ = "{" + UniqueName("desc") + "}";
  }
  // Deletes the saved settings key and restores the built-in texts with the title placeholder that
  // a missing descriptor produces.
  void TearDown() override {
    DeleteRegTree(HKEY_CURRENT_USER, InstallSettingsKey(guid_));
    ResetInterfaceTexts("--- unkown ---", "");
  }
  void WriteDescriptor(const std::string& text) {
    ASSERT_TRUE(WriteFileText(g_run.descriptorPath, text));
  }

  TempFolder temp_{"kvdesc"};
  std::string guid_;
};

TEST_F(DescriptorFile, FirstPassReadsTheUnpackedDescriptor) {
  // Covers a comment line, blanks around '=', blanks around a value (MutexString is trimmed) and
  // an empty PrgFlag, which reads as 0.
  WriteDescriptor(
      "; product\r\n[Settings]\r\nLanguage=English.lng#9|\r\nProgExe = tool.exe\r\n"
      "[Info]\r\nTitel=Tool\r\nVersion=3.1\r\nGUID=" + guid_ + "\r\nPrgFlag=\r\n"
      "[Task]\r\nMutexString= ToolRunning \r\n[UserTask]\r\nBeforeSetup=pre.exe\r\n");
  ReadDescriptorFirstPass();
  EXPECT_EQ(g_run.setup.language, "English.lng#9|");
  EXPECT_EQ(g_run.setup.progExe, "tool.exe");
  EXPECT_EQ(g_run.setup.titel, "Tool");
  EXPECT_EQ(g_run.setup.version, "3.1");
  EXPECT_EQ(g_run.setup.guid, guid_);
  EXPECT_EQ(g_run.setup.prgFlag, 0);
  EXPECT_EQ(g_run.setup.mutexString, "ToolRunning");
  EXPECT_EQ(g_run.setup.beforeSetup, "pre.exe");
  // The file is closed again: it can be replaced at once.
  EXPECT_TRUE(DeleteFileA(g_run.descriptorPath.c_str()));
}

TEST_F(DescriptorFile, MissingOrGarbledDescriptorGivesDefaults) {
  // No descriptor exists yet: the title becomes the placeholder, PrgFlag becomes 1 and the program
  // folder becomes ResolveFolder(-6).
  ReadDescriptorFirstPass();
  ReadDescriptorSecondPass();
  EXPECT_EQ(g_run.setup.titel, "--- unkown ---");
  EXPECT_EQ(g_run.setup.prgFlag, 1);
  EXPECT_EQ(g_run.setup.programDir, ResolveFolder(-6));
  EXPECT_FALSE(g_run.startRequest || g_run.restartRequest);
  EXPECT_FALSE(FileExists(g_run.descriptorPath));  // reading never creates it

  std::string garbage;
  // 100000 bytes from a fixed arithmetic sequence, the same on every run, fed to all three reads
  // as input that is no INI text.
  for (int i = 0; i < 100000; ++i) garbage += static_cast<char>((i * 2654435761u) >> 24);
  WriteDescriptor(garbage);
  // Clears the fields set by the first round, so the defaults checked below must come from these
  // reads.
  g_run.setup = SetupDescriptor{};
  ReadDescriptorFirstPass();
  ReadDescriptorSecondPass();
  ReadDescriptorAtInstall();
  EXPECT_EQ(g_run.setup.titel, "--- unkown ---");
  EXPECT_EQ(ReadFileText(g_run.descriptorPath), garbage);  // read-only use leaves it untouched
}

TEST_F(DescriptorFile, SecondPassTakesSavedSettingsAndSwitches) {
  WriteDescriptor("[Info]\nTitel=Tool\nGUID=" + guid_ +
                  "\n[Settings]\nDefaultDir=%ProgramFiles%Vendor\\Tool\n"
                  "[StartMenue]\nDefaultDir=Vendor\\Tool\n"
                  "[Task]\nDesktop=1\nStartProg=1\nReboot=1\n");
  ReadDescriptorFirstPass();
  ReadDescriptorSecondPass();
  // "%ProgramFiles%" in DefaultDir is replaced by ResolveFolder(-6), and productSubfolder is the
  // last path component, "Tool".
  EXPECT_EQ(g_run.setup.programDir, ResolveFolder(-6) + "Vendor\\Tool");
  EXPECT_EQ(g_run.setup.productSubfolder, "Tool");
  EXPECT_EQ(g_run.setup.startMenuFolder, "Vendor\\Tool");
  EXPECT_EQ(g_run.setup.desktopIconChoice, 1);
  EXPECT_TRUE(g_run.startRequest);
  EXPECT_TRUE(g_run.restartRequest);

  // What a wizard installation saved is proposed next time.
  WriteInstallSettings("D:\\Tools\\Tool\\", "", false);
  ReadDescriptorSecondPass();
  EXPECT_EQ(g_run.setup.programDir, "D:\\Tools\\Tool\\");
  EXPECT_EQ(g_run.setup.startMenuFolder, "Vendor\\Tool");  // empty saved folder falls back
  EXPECT_EQ(g_run.setup.desktopIconChoice, 0);             // saved "0" beats Desktop=1

  // Switches beat saved values: the two forced paths win over "D:\Tools\Tool\" and "Saved\", while
  // the desktop choice still comes from the saved "1".
  WriteInstallSettings("D:\\Tools\\Tool\\", "Saved\\", true);
  g_run.programDirSwitch = "E:\\Forced\\";
  g_run.startMenuSwitch = "Forced Menu";
  ReadDescriptorSecondPass();
  EXPECT_EQ(g_run.setup.programDir, "E:\\Forced\\");
  EXPECT_EQ(g_run.setup.startMenuFolder, "Forced Menu");
  EXPECT_EQ(g_run.setup.desktopIconChoice, 1);
}

TEST_F(DescriptorFile, InstallTimeReadTakesProgressLines) {
  WriteDescriptor("[Info]\nTitel=Tool\nDate=2024\nAuthor=Ann\nEMail=a@b\n"
                  "[StartMenue]\nProgLink=Tool Link\n");
  ReadDescriptorFirstPass();
  ReadDescriptorAtInstall();
  EXPECT_EQ(g_run.setup.date + "|" + g_run.setup.author + "|" + g_run.setup.email,
            "2024|Ann|a@b");
  EXPECT_EQ(g_run.setup.progLink, "Tool Link");
}

TEST_F(DescriptorFile, InstallSettingsLiveUnderTheProductKey) {
  g_run.setup.guid = guid_;
  const std::string key = InstallSettingsKey(guid_);
  // The key is the fixed vendor path followed by the GUID; with nothing saved all three fields
  // read as empty strings.
  EXPECT_EQ(key, "SOFTWARE\\Kestravon\\" + guid_);
  InstallSettings none = ReadInstallSettings();
  EXPECT_EQ(none.installDir + none.startMenu + none.desktopIcon, "");

  WriteInstallSettings("C:\\Apps\\Tool\\", "Vendor\\Tool\\", true);
  InstallSettings saved = ReadInstallSettings();
  EXPECT_EQ(saved.installDir, "C:\\Apps\\Tool\\");
  EXPECT_EQ(saved.startMenu, "Vendor\\Tool\\");
  EXPECT_EQ(saved.desktopIcon, "1");
  std::string raw;
  ASSERT_TRUE(ReadRegString(HKEY_CURRENT_USER, key, "DesktopIcon", &raw));
  EXPECT_EQ(raw, "1");

  WriteInstallSettings("C:\\Apps\\Tool\\", "", false);
  saved = ReadInstallSettings();
  EXPECT_EQ(saved.startMenu, "");
  EXPECT_EQ(saved.desktopIcon, "0");

  // A saved folder too long for the reader counts as not saved.
  WriteInstallSettings("C:\\" + std::string(252, 'x'), "", false);
  EXPECT_EQ(ReadInstallSettings().installDir, "");
}

TEST_F(DescriptorFile, ProductWithoutGuidReadsTheBareKeyAndWritesNothing) {
  const std::string bare = InstallSettingsKey("");
  ASSERT_EQ(WriteRegistryText(HKEY_CURRENT_USER, bare, "InstallDir", "C:\\Bare\\"), 2);
  WriteRegistryText(HKEY_CURRENT_USER, bare, "DesktopIcon", "1");
  // With the GUID cleared, reads fall back to the bare key while WriteInstallSettings stores
  // nothing, so "after" still shows the values written by hand.
  g_run.setup.guid.clear();
  InstallSettings saved = ReadInstallSettings();
  WriteInstallSettings("C:\\Other\\", "Menu\\", false);
  InstallSettings after = ReadInstallSettings();
  // The bare key is shared by all tests and TearDown does not delete it, so its three values are
  // removed here.
  for (const char* name : {"InstallDir", "StartMenu", "DesktopIcon"}) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, bare.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, name);
      RegCloseKey(key);
    }
  }
  EXPECT_EQ(saved.installDir, "C:\\Bare\\");
  EXPECT_EQ(saved.desktopIcon, "1");
  EXPECT_EQ(after.installDir, "C:\\Bare\\");
  EXPECT_EQ(after.startMenu, "");
  EXPECT_EQ(after.desktopIcon, "1");
}

TEST_F(DescriptorFile, LanguageIsPickedAndLoadedFromTheTemporaryFolder) {
  ASSERT_EQ(GetUserDefaultLangID() & 0x1FF, 9);  // the test prefix runs in English
  ASSERT_TRUE(WriteFileText(temp_.path() + "German.lng",
                            "[Buttons]\r\nNext=Weiter\r\n[Page01]\r\nTitel=Willkommen|bei '$x'\r\n"));
  ASSERT_TRUE(WriteFileText(temp_.path() + "English.lng",
                            "[Buttons]\r\nNext = Onward\r\nBack=\r\n"));
  WriteDescriptor("[Settings]\nLanguage=German.lng#7|English.lng#9|\n[Info]\nTitel=Tool\n");
  ReadDescriptorFirstPass();
  // The user's language number 9 selects English.lng; "Back=" stays empty rather than falling
  // back, and Titel, which English.lng lacks, takes the built-in text with the title filled in.
  LoadLanguage();
  EXPECT_EQ(g_run.languageFile, "English.lng");
  EXPECT_EQ(g_run.languageNumber, 9);
  EXPECT_EQ(Text("Buttons", "Next"), "Onward");
  EXPECT_EQ(Text("Buttons", "Back"), "");
  EXPECT_EQ(Text("Page01", "Titel"), "Welcome to the installation of\n'Tool'");

  struct Case {
    const char* list;
    const char* file;
    int languageNumber;  // 0: no detection took place
    const char* next;
  };
  // A single entry, or one without "#number", is loaded without detection, so languageNumber stays
  // 0; an empty list keeps the built-in texts; a detected file that does not exist leaves them
  // too.
  const Case cases[] = {
      {"German.lng#7|", "German.lng", 0, "Weiter"},
      {"German.lng", "German.lng", 0, "Weiter"},
      {"German.lng#7|English.lng#9", "German.lng", 0, "Weiter"},
      {"", "", 0, "Next"},
      {"Missing.lng#9|German.lng#7|", "Missing.lng", 9, "Next"},
      // No entry for English: the chooser decides; closing it keeps the built-in texts.
      {"German.lng#7|French.lng#12|", "", 9, "Next"},
  };
  for (const Case& c : cases) {
    g_run.languageNumber = 0;
    g_run.setup.language = c.list;
    // When the chooser shows (no entry for English), the user closes it.
    const bool chooser = !c.file[0] && c.languageNumber == 9;
    WindowAnswerer closer(" Kestravon", [](HWND window) {
      PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    }, chooser ? 20000 : 1);
    LoadLanguage();
    EXPECT_EQ(closer.Wait(), chooser) << c.list;
    EXPECT_EQ(g_run.languageFile, c.file) << c.list;
    EXPECT_EQ(g_run.languageNumber, c.languageNumber) << c.list;
    EXPECT_EQ(Text("Buttons", "Next"), c.next) << c.list;
  }
  g_run.setup.language = "German.lng#7|";
  LoadLanguage();
  // In a language text '|' becomes a line break, while the unknown "$x" is kept as it stands.
  EXPECT_EQ(Text("Page01", "Titel"), "Willkommen\nbei '$x'");
}

TEST_F(DescriptorFile, GarbledLanguageFileLeavesDefaults) {
  // 200000 bytes cycling through values below 253, zero bytes included, written as a language
  // file.
  std::string garbage(200000, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 31 % 253);
  ASSERT_TRUE(WriteFileText(temp_.path() + "Bad.lng", garbage));
  g_run.setup.titel = "Tool";
  g_run.setup.version = "";
  LoadInterfaceTexts(temp_.path() + "Bad.lng");
  // The built-in message with an empty version keeps both blanks around the missing value.
  EXPECT_EQ(Text("Page01", "Msg1"), "Kestravon will now install 'Tool' version  on your computer.");
  EXPECT_EQ(Text("Buttons", "Finish"), "Exit");
  EXPECT_EQ(ReadFileText(temp_.path() + "Bad.lng"), garbage);
}
}  // namespace
