#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/placeholders.h"

namespace {
// Folders as a system would report them; tests change entries to model missing folders.
std::map<int, std::string> g_folders;
std::vector<int> g_asked;

std::string TableLookup(int kind) {
  g_asked.push_back(kind);
  auto it = g_folders.find(kind);
  return it == g_folders.end() ? std::string() : it->second;
}

class PlaceholderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asked.clear();
    g_folders = {
        {kFolderProgramFiles, "C:\\PF\\"},     {kFolderWindows, "C:\\WIN\\"},
        {kFolderSystem, "C:\\WIN\\SYS\\"},     {kFolderCommonFiles, "C:\\PF\\CF\\"},
        {kFolderAppData, "C:\\U\\AD\\"},       {kFolderStartUp, "C:\\U\\SU\\"},
        {kFolderQuickLaunch, "C:\\U\\QL\\"},   {kFolderMyDocuments, "C:\\U\\DOC\\"},
        {kFolderPureBasic, "D:\\PB\\"},        {kFolderFonts, "C:\\WIN\\FONTS\\"},
        {kFolderEmergence, "D:\\EB\\"},        {kFolderAurora, "D:\\AU\\"},
    };
  }
};

struct ExpandCase {
  const char* path;
  bool relative;
  const char* expected;
};

TEST_F(PlaceholderTest, ExpandsPathsByTheirShape) {
  const ExpandCase cases[] = {
      // A drive path is left alone, placeholders and all.
      {"C:\\%ProgramFiles%X", true, "C:\\%ProgramFiles%X"},
      {"C:\\%ProgramFiles%X", false, "C:\\%ProgramFiles%X"},
      {"D:\\Tools\\Tool\\", true, "D:\\Tools\\Tool\\"},
      // Relative names go under Program Files only with the flag.
      {"MyApp", true, "C:\\PF\\MyApp"},
      {"MyApp", false, "MyApp"},
      {"Vendor\\MyApp", true, "C:\\PF\\Vendor\\MyApp"},
      {"", true, "C:\\PF\\"},
      {"", false, ""},
      // One percent sign counts as relative.
      {"50%Off", true, "C:\\PF\\50%Off"},
      {"50%Off", false, "50%Off"},
      // Placeholders end in a backslash: written directly before the next name.
      {"%ProgramFiles%MyApp", true, "C:\\PF\\MyApp"},
      {"%ProgramFiles%MyApp", false, "C:\\PF\\MyApp"},
      {"%ProgramFiles%\\MyApp", true, "C:\\PF\\\\MyApp"},
      // Names match exactly, case included; unknown names stay.
      {"%programfiles%X", true, "%programfiles%X"},
      {"%PROGRAMFILES%X", false, "%PROGRAMFILES%X"},
      {"%Other%X", true, "%Other%X"},
      // Every occurrence is replaced, and several names in one path.
      {"%Fonts%a;%Fonts%b", false, "C:\\WIN\\FONTS\\a;C:\\WIN\\FONTS\\b"},
      {"%Windows%x|%System%y", true, "C:\\WIN\\x|C:\\WIN\\SYS\\y"},
      // "X:/" is no drive path in this sense.
      {"D:/x", true, "C:\\PF\\D:/x"},
  };
  for (const ExpandCase& c : cases)
    EXPECT_EQ(ExpandPlaceholders(c.path, c.relative, TableLookup), c.expected)
        << c.path << " relative=" << c.relative;
}

TEST_F(PlaceholderTest, EveryNameStandsForItsFolder) {
  const std::pair<const char*, int> names[] = {
      {"%ProgramFiles%", kFolderProgramFiles}, {"%Windows%", kFolderWindows},
      {"%System%", kFolderSystem},             {"%CommonFiles%", kFolderCommonFiles},
      {"%AppData%", kFolderAppData},           {"%StartUp%", kFolderStartUp},
      {"%QuickLaunch%", kFolderQuickLaunch},   {"%MyDocuments%", kFolderMyDocuments},
      {"%PureBasic%", kFolderPureBasic},       {"%Fonts%", kFolderFonts},
      {"%Emergency%", kFolderEmergence},       {"%Aurora%", kFolderAurora},
  };
  for (auto [name, kind] : names) {
    g_asked.clear();
    EXPECT_EQ(ExpandPlaceholders(std::string(name) + "x", true, TableLookup),
              g_folders[kind] + "x")
        << name;
    // Folders not named in the path are not looked up (some come from the registry).
    EXPECT_EQ(g_asked, std::vector<int>{kind}) << name;
  }
  // Names that only other parts of the installer replace are left here.
  for (const char* kept : {"%InstallDir%x", "%ProgDir%x", "%StartMenuDir%x", "%LanguageID%x"})
    EXPECT_EQ(ExpandPlaceholders(kept, true, TableLookup), kept);
}

TEST_F(PlaceholderTest, MissingFoldersLeaveRelativeOrShortenedPaths) {
  g_folders.erase(kFolderProgramFiles);
  g_folders.erase(kFolderAurora);
  EXPECT_EQ(ExpandPlaceholders("MyApp", true, TableLookup), "MyApp");
  EXPECT_EQ(ExpandPlaceholders("%Aurora%x\\", true, TableLookup), "x\\");
  EXPECT_EQ(ExpandPlaceholders("%ProgramFiles%Tool", true, TableLookup), "Tool");
}

TEST(FolderRules, PureBasicFolderFromOpenCommand) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\Program Files\\PureBasic\\PureBasic.exe\" \"%1\"", "C:\\Program Files\\PureBasic\\"},
      {"\"D:\\PB\\PureBasic.exe\" \"%1\"", "D:\\PB\\"},
      // Other layouts give whatever folder the cut text holds.
      {"D:\\PB\\PureBasic.exe %1", ":\\PB\\"},
      {"\"PureBasic.exe\" \"%1\"", ""},
      {"1234567", ""},
      {"abc", ""},
      {"", ""},
      {"x\\abcdef", "\\"},
  };
  for (auto [command, folder] : cases) EXPECT_EQ(PureBasicFolderFromCommand(command), folder) << command;
}

TEST(FolderRules, IonicWindFolderFromBinValueOrProgramFiles) {
  struct Case {
    const char* bin;
    const char* programFiles;
    const char* fallback;
    const char* expected;
  };
  const Case cases[] = {
      {"D:\\Aurora\\BIN", "C:\\Program Files", "\\Aurora\\", "D:\\Aurora\\"},
      {"D:\\EBDev\\bin\\", "C:\\Program Files", "\\EBDev\\", "D:\\EBDev\\b\\"},
      {"D:\\Aurora\\bin", "", "\\Aurora\\", "D:\\Aurora\\"},
      {"BIN", "C:\\Program Files", "\\Aurora\\", ""},
      {"", "C:\\Program Files", "\\Aurora\\", "C:\\Program Files\\Aurora\\"},
      {"", "C:\\Program Files", "\\EBDev\\", "C:\\Program Files\\EBDev\\"},
      {"", "", "\\Aurora\\", "\\Aurora\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IonicWindFolder(c.bin, c.programFiles, c.fallback), c.expected) << c.bin;
}

TEST(FolderRules, FolderValueEndsInBackslashUnlessEmpty) {
  EXPECT_EQ(FolderValue(""), "");
  EXPECT_EQ(FolderValue("C:\\X"), "C:\\X\\");
  EXPECT_EQ(FolderValue("C:\\X\\"), "C:\\X\\");
  EXPECT_EQ(FolderValue("C:/X/"), "C:/X/\\");
}
}  // namespace
