// The path rules of the uninstaller: absolute paths, names that stay in their folder, folders
// inside folders, and which folders may be emptied as a whole.
#include "core/safe_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SafePaths, AbsolutePathsAndRoots) {
  struct Case {
    const char* path;
    bool absolute;
    bool root;
  } cases[] = {
      {"C:\\", true, true},
      {"c:/", true, true},
      {"C:\\Program Files\\", true, false},
      {"C:", false, true},  // as a folder: the drive's root
      {"C:name", false, false},
      {"\\\\server\\share\\", true, true},
      {"\\\\server\\share\\dir\\file", true, false},
      {"\\\\server\\share", false, true},
      {"\\\\server", false, false},
      {"\\\\?\\C:\\Windows\\", false, false},
      {"\\\\.\\PhysicalDrive0", false, false},
      {"\\Windows\\", false, false},
      {"relative\\path", false, false},
      {"", false, false},
      {"1:\\", false, false},
  };
  // IsRootFolder also takes a bare "C:" and a share without its trailing backslash as roots, so a
  // root is recognised with or without its final separator even where IsAbsolutePath says no.
  for (const Case& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(IsRootFolder(c.path), c.root) << c.path;
  }
}

// Refused names: anything that is not relative, contains "..", a colon, wildcard or shell
// characters or control bytes, or is 260 characters or longer; the 259/260 pair pins that limit.
// Components of dots and blanks such as ". ." or "..." fail, while ".hidden" and "a.b.c" pass.
TEST(SafePaths, RelativeNamesStayInTheirFolder) {
  struct Case {
    std::string name;
    bool safe;
  } cases[] = {
      {"app.exe", true},
      {"help\\images\\window.bmp", true},
      {"help\\", true},
      {"sub dir/file.txt", true},
      {"a.b.c", true},
      {".hidden", true},
      {"", false},
      {"..\\outside.txt", false},
      {"help\\..\\..\\x", false},
      {"..", false},
      {". .\\x", false},
      {"...\\x", false},
      {"\\root.txt", false},
      {"/root.txt", false},
      {"C:\\Windows\\win.ini", false},
      {"C:win.ini", false},
      {"file.txt:stream", false},
      {"wild*.txt", false},
      {"what?.txt", false},
      {"a\"b", false},
      {"a<b", false},
      {"a|b", false},
      {std::string("a\x01" "b"), false},
      {std::string(259, 'a'), true},
      {std::string(260, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << c.name;
}

TEST(SafePaths, InsideAFolderMeansBelowItWithASafeRest) {
  const std::string dir = "C:\\Program Files\\Tool\\";
  struct Case {
    std::string path;
    bool inside;
  } cases[] = {
      {dir + "app.exe", true},
      {"c:\\program files\\TOOL\\Sub\\x.dll", true},
      {"C:/Program Files/Tool/app.exe", true},
      {dir, false},
      {"C:\\Program Files\\Tool", false},
      {"C:\\Program Files\\Toolbox\\app.exe", false},
      {"C:\\Program Files\\app.exe", false},
      {dir + "..\\Other\\app.exe", false},
      {dir + "sub\\..\\..\\x", false},
      {dir + "file:stream", false},
      {"D:\\Program Files\\Tool\\app.exe", false},
      {"Tool\\app.exe", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideFolder(c.path, dir), c.inside) << c.path;
  EXPECT_TRUE(IsInsideFolder(dir + "x", "C:\\Program Files\\Tool"))
      << "a folder without its backslash is the same folder";
  // A relative folder contains nothing, even a path literally below it.
  EXPECT_FALSE(IsInsideFolder("Tool\\app.exe", "Tool\\")) << "a relative folder holds nothing";
  EXPECT_TRUE(IsSameFolder("c:/program files/tool", dir));
  // Two empty strings are not the same folder, so an unset folder never matches another unset one.
  EXPECT_FALSE(IsSameFolder("", ""));
  // Slashes become backslashes and repeated trailing separators collapse into one; empty input
  // stays empty.
  EXPECT_EQ(FolderWithBackslash("C:/A/B//"), "C:\\A\\B\\");
  EXPECT_EQ(FolderWithBackslash(""), "");
}

TEST(SafePaths, WholeFolderDeletionSparesRootsAndProtectedFolders) {
  const std::vector<std::string> kept = {"C:\\Windows", "C:\\Program Files\\",
                                         "C:\\users\\me\\Desktop", ""};
  struct Case {
    const char* folder;
    bool may;
  } cases[] = {
      {"C:\\Program Files\\Tool\\", true},
      {"C:\\Program Files\\Tool\\Sub\\", true},
      {"D:\\Games\\Tool\\", true},
      {"C:\\Program Files\\", false},
      {"c:\\program files", false},
      {"C:\\", false},
      {"D:\\", false},
      {"\\\\server\\share\\", false},
      {"C:\\users\\", false},
      {"C:\\users\\me\\", false},
      {"C:\\Windows\\System32\\Tool\\", true},
      {"C:\\Program Files\\..\\", false},
      {"Tool\\", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayDeleteWholeFolder(c.folder, kept), c.may) << c.folder;
}

// Only a name with something before a final .lnk counts, in any case; a trailing backslash makes
// it a folder.
TEST(SafePaths, LinkFileNames) {
  EXPECT_TRUE(IsLinkFileName("C:\\Menu\\App.lnk"));
  EXPECT_TRUE(IsLinkFileName("C:\\Menu\\App.LNK"));
  EXPECT_FALSE(IsLinkFileName("C:\\Menu\\App.exe"));
  EXPECT_FALSE(IsLinkFileName(".lnk"));
  EXPECT_FALSE(IsLinkFileName("C:\\Menu\\App.lnk\\"));
}

}  // namespace
