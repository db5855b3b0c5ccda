/*
 * Tests folder lookup, placeholder expansion, folder creation and registry text helpers against
 * the live system. Expected values are taken from the system itself (Windows directory API, stored
 * registry values) or from ResolveFolder for other kinds, so the checks are about consistency
 * rather than fixed paths. The registry-backed tool folders are set up and torn down by the
 * ToolFolders fixture, and registry round trips use a per-test unique key under HKEY_CURRENT_USER.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/placeholders.h"
#include "install/folders.h"
#include "platform/registry.h"
#include "win32_helpers.h"

namespace {
// Key under HKEY_LOCAL_MACHINE where the system stores ProgramFilesDir and CommonFilesDir, read
// here as the reference for ResolveFolder.
constexpr char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives the raw stored Program Files value, so fallback folders can be built the same way
// ResolveFolder should build them.
std::string ProgramFilesAsStored() {
  std::string value;
  ReadRegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", &value);
  return value;
}

// Every listed kind must resolve to an existing folder ending in exactly one backslash.
TEST(ResolveFolder, SystemAndShellFoldersExistAndEndInBackslash) {
  const int kinds[] = {kFolderDesktop,     kFolderPrograms,      kFolderMyDocuments,
                       kFolderStartUp,     kFolderFonts,         kFolderCommonPrograms,
                       kFolderAppData,     kFolderCommonFiles,   kFolderSystem,
                       kFolderWindows,     kFolderProgramFiles};
  for (int kind : kinds) {
    std::string folder = ResolveFolder(kind);
    ASSERT_FALSE(folder.empty()) << kind;
    EXPECT_EQ(folder.back(), '\\') << kind << " " << folder;
    // The character before the last must not be a backslash, so a doubled trailing separator
    // fails.
    EXPECT_NE(folder.substr(0, folder.size() - 1).back(), '\\') << kind << " " << folder;
    EXPECT_TRUE(FolderExists(folder)) << kind << " " << folder;
  }
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  // Three kinds are also matched against what the system reports, through SamePath rather than
  // plain string equality.
  EXPECT_TRUE(SamePath(ResolveFolder(kFolderWindows), windows));
  EXPECT_TRUE(SamePath(ResolveFolder(kFolderProgramFiles), ProgramFilesAsStored()));
  std::string commonFiles;
  ReadRegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir", &commonFiles);
  EXPECT_TRUE(SamePath(ResolveFolder(kFolderCommonFiles), commonFiles));
}

// The quick launch folder is a fixed subpath appended to the resolved application data folder,
// already carrying its own trailing backslash.
TEST(ResolveFolder, QuickLaunchLiesInApplicationData) {
  EXPECT_EQ(ResolveFolder(kFolderQuickLaunch),
            ResolveFolder(kFolderAppData) + "Microsoft\\Internet Explorer\\Quick Launch\\");
}

// Kinds outside the known range, above or negative, resolve to an empty string rather than
// failing.
TEST(ResolveFolder, UnknownShellFolderIsEmpty) {
  EXPECT_EQ(ResolveFolder(9999), "");
  EXPECT_EQ(ResolveFolder(-1), "");
}

// Keys of the outside tools, made by a test and removed afterwards, whatever existed before.
class ToolFolders : public ::testing::Test {
 protected:
  void TearDown() override {
    DeleteRegTree(HKEY_CLASSES_ROOT, "Applications\\PureBasic.exe");
    DeleteRegTree(HKEY_CURRENT_USER, "Software\\IonicWind\\Aurora");
    DeleteRegTree(HKEY_CURRENT_USER, "Software\\IonicWind\\Emergence BASIC");
    DeleteRegTree(HKEY_CURRENT_USER, "Software\\IonicWind");
  }
  // SetUp reuses TearDown so each test starts with none of these keys present.
  void SetUp() override { TearDown(); }
};

TEST_F(ToolFolders, PureBasicFolderComesFromItsOpenCommand) {
  ASSERT_TRUE(IsNtFamily());
  EXPECT_EQ(ResolveFolder(kFolderPureBasic), "");  // no key: no folder
  // Only a quoted command with a folder yields a result, e.g. "C:\Tools\Pure Basic\PureBasic.exe"
  // "%1" gives C:\Tools\Pure Basic\. Unquoted text and a quoted bare file name both give empty.
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\Tools\\Pure Basic\\PureBasic.exe\" \"%1\"", "C:\\Tools\\Pure Basic\\"},
      {"abc", ""},
      {"\"PureBasic.exe\" \"%1\"", ""},
  };
  for (auto [command, folder] : cases) {
    // Writes the key's default value; 2 is the result every successful write returns in these
    // tests.
    ASSERT_EQ(WriteRegistryText(HKEY_CLASSES_ROOT,
                                "Applications\\PureBasic.exe\\shell\\open\\command", "", command),
              2);
    EXPECT_EQ(ResolveFolder(kFolderPureBasic), folder) << command;
    // With an empty folder the placeholder expands to nothing, leaving only Lib\.
    EXPECT_EQ(ExpandFolderPlaceholders("%PureBasic%Lib\\", false), std::string(folder) + "Lib\\");
  }
  // A command longer than the 260-byte buffer gives no folder.
  std::string longCommand = "\"C:\\" + std::string(300, 'p') + "\\PureBasic.exe\" \"%1\"";
  WriteRegistryText(HKEY_CLASSES_ROOT, "Applications\\PureBasic.exe\\shell\\open\\command", "",
                    longCommand);
  EXPECT_EQ(ResolveFolder(kFolderPureBasic), "");
}

TEST_F(ToolFolders, IonicWindToolsUseTheirBinValueOrProgramFiles) {
  struct Tool {
    int kind;
    const char* key;
    const char* fallback;
    const char* placeholder;
  };
  // Each tool resolves to the parent of its BIN value when set, otherwise to the stored Program
  // Files value plus its fallback subfolder.
  const Tool tools[] = {
      {kFolderAurora, "Software\\IonicWind\\Aurora\\PATHS", "\\Aurora\\", "%Aurora%"},
      {kFolderEmergence, "Software\\IonicWind\\Emergence BASIC\\PATHS", "\\EBDev\\",
       "%Emergency%"},
  };
  const std::string programFiles = ProgramFilesAsStored();
  ASSERT_FALSE(programFiles.empty());
  for (const Tool& tool : tools) {
    EXPECT_EQ(ResolveFolder(tool.kind), programFiles + tool.fallback) << tool.key;
    ASSERT_EQ(WriteRegistryText(HKEY_CURRENT_USER, tool.key, "BIN", "D:\\Tool\\BIN"), 2);
    // BIN D:\Tool\BIN resolves to D:\Tool\: the last path component is dropped.
    EXPECT_EQ(ResolveFolder(tool.kind), "D:\\Tool\\") << tool.key;
    // A leading placeholder stops the Program Files prefix even though the second argument is
    // true.
    EXPECT_EQ(ExpandFolderPlaceholders(std::string(tool.placeholder) + "x", true), "D:\\Tool\\x");
    // An empty value counts as missing.
    WriteRegistryText(HKEY_CURRENT_USER, tool.key, "BIN", "");
    EXPECT_EQ(ResolveFolder(tool.kind), programFiles + tool.fallback) << tool.key;
  }
}

// With true, text without a placeholder gets the Program Files folder prefixed; with false it is
// left as is. Placeholders are replaced verbatim, so %ProgramFiles%\MyApp yields a doubled
// backslash and two adjacent placeholders both expand.
TEST(ExpandFolderPlaceholders, UsesTheSystemsFolders) {
  const std::string pf = ResolveFolder(kFolderProgramFiles);
  EXPECT_EQ(ExpandFolderPlaceholders("MyApp", true), pf + "MyApp");
  EXPECT_EQ(ExpandFolderPlaceholders("MyApp", false), "MyApp");
  EXPECT_EQ(ExpandFolderPlaceholders("%ProgramFiles%\\MyApp", true), pf + "\\MyApp");
  EXPECT_EQ(ExpandFolderPlaceholders("%System%x.dll", false), ResolveFolder(kFolderSystem) + "x.dll");
  EXPECT_EQ(ExpandFolderPlaceholders("%Fonts%%MyDocuments%", false),
            ResolveFolder(kFolderFonts) + ResolveFolder(kFolderMyDocuments));
  // Text starting with a drive is neither prefixed nor expanded, even with a placeholder inside
  // it.
  EXPECT_EQ(ExpandFolderPlaceholders("C:\\%ProgramFiles%X", true), "C:\\%ProgramFiles%X");
}

// Only a trailing backslash counts: a forward slash still gets one added, and empty text becomes a
// single backslash.
TEST(WithBackslash, AddsOneWhenMissing) {
  EXPECT_EQ(WithBackslash(""), "\\");
  EXPECT_EQ(WithBackslash("C:\\x"), "C:\\x\\");
  EXPECT_EQ(WithBackslash("C:\\x\\"), "C:\\x\\");
  EXPECT_EQ(WithBackslash("C:/x/"), "C:/x/\\");
}

// EnsureFolder creates every missing level, accepts a trailing backslash, returns true for folders
// that already exist, and fails when a file occupies a path component.
TEST(EnsureFolder, CreatesEveryMissingFolder) {
  TempFolder temp("kvfolders");
  const std::string deep = temp.path() + "a\\b c\\d";
  EXPECT_TRUE(EnsureFolder(deep));
  EXPECT_TRUE(FolderExists(deep));
  EXPECT_TRUE(EnsureFolder(deep + "\\"));  // existing: success
  EXPECT_TRUE(EnsureFolder(temp.path() + "e\\f\\"));
  EXPECT_TRUE(FolderExists(temp.path() + "e\\f"));
  // A file in the way cannot become a folder.
  ASSERT_TRUE(WriteFileText(temp.path() + "file", "x"));
  EXPECT_FALSE(EnsureFolder(temp.path() + "file\\sub"));
  EXPECT_FALSE(FolderExists(temp.path() + "file\\sub"));
}

class RegistryText : public ::testing::Test {
 protected:
  // A unique key per test keeps runs apart; TearDown removes the whole tree, including the Sub
  // key.
  void SetUp() override { key_ = "Software\\KestravonTest\\" + UniqueName("folders"); }
  void TearDown() override { DeleteRegTree(HKEY_CURRENT_USER, key_); }
  std::string key_;
};

TEST_F(RegistryText, WritesAndReadsStrings) {
  // Empty text, high bytes and trailing blanks all come back unchanged, both through
  // ReadRegistryText and the raw read.
  const std::string texts[] = {"", "x", "C:\\Program Files\\Tool\\", "\xE4\xF6\xFC blanks  "};
  for (const std::string& text : texts) {
    EXPECT_EQ(WriteRegistryText(HKEY_CURRENT_USER, key_, "Value", text), 2);
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, key_, "Value"), text);
    std::string raw;
    ASSERT_TRUE(ReadRegString(HKEY_CURRENT_USER, key_, "Value", &raw));
    EXPECT_EQ(raw, text);
  }
  // The empty name is the key's default value.
  EXPECT_EQ(WriteRegistryText(HKEY_CURRENT_USER, key_ + "\\Sub", "", "default"), 2);
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, key_ + "\\Sub", ""), "default");
}

TEST_F(RegistryText, MissingKeysValuesAndLongTextsReadEmpty) {
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, key_, "Value"), "");
  WriteRegistryText(HKEY_CURRENT_USER, key_, "Other", "x");
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, key_, "Value"), "");

  // ReadRegistryText returns 254 characters but gives empty for 255.
  const std::string text254(254, 'a'), text255(255, 'b');
  EXPECT_EQ(WriteRegistryText(HKEY_CURRENT_USER, key_, "Long254", text254), 2);
  EXPECT_EQ(WriteRegistryText(HKEY_CURRENT_USER, key_, "Long255", text255), 2);
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, key_, "Long254"), text254);
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, key_, "Long255"), "");
  // It was written whole all the same.
  std::string raw;
  ASSERT_TRUE(ReadRegString(HKEY_CURRENT_USER, key_, "Long255", &raw));
  EXPECT_EQ(raw, text255);
}

TEST_F(RegistryText, KeyThatCannotBeCreatedWritesNothing) {
  // A handle that is no registry root makes writing report 0 and reading give empty, without a
  // crash.
  HKEY bogusRoot = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678));
  EXPECT_EQ(WriteRegistryText(bogusRoot, "x", "y", "z"), 0);
  EXPECT_EQ(ReadRegistryText(bogusRoot, "x", "y"), "");
}

TEST(IsNtFamily, WineReportsNt) { EXPECT_TRUE(IsNtFamily()); }
}  // namespace
