/*
 * Tests how paths split into folder, file name and extension, and when a path gets quoted for
 * holding blanks.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FolderPart looks only before the first "|", while FileNamePart and ExtensionOf take what follows
// the last separator. A dot in a folder never becomes an extension, as "tools.old\readme" shows.
TEST(PathParts, FolderNameAndExtension) {
  struct Case {
    std::string path, folder, name, extension;
  } cases[] = {
      {"C:\\App\\bin\\tool.exe", "C:\\App\\bin\\", "tool.exe", "exe"},
      {"bin/tool.cfg.exe", "bin/", "tool.cfg.exe", "exe"},
      {"tool", "", "tool", ""},
      {"C:\\App\\", "C:\\App\\", "", ""},
      {"tools.old\\readme", "tools.old\\", "readme", ""},
      {"", "", "", ""},
      // A quoted path: the leading quote is no part of the folder, the closing one none of the
      // name.
      {"\"C:\\Program Files\\App\\app.exe\"", "C:\\Program Files\\App\\", "app.exe", "exe"},
      {"\"app.exe\"", "", "app.exe", "exe"},
      {"C:\\App\\a.exe\" -x", "C:\\App\\", "a.exe", "exe"},
      // Nothing after a "|" is examined for the folder.
      {"C:\\App\\a.exe|D:\\Other\\b.exe", "C:\\App\\", "b.exe", "exe"},
      {"a.exe|sub\\b", "", "b", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
  }
}

// A path is quoted when it holds a blank or a tab and is not quoted already; an empty path stays
// empty.
TEST(PathParts, QuotedWhenBlank) {
  EXPECT_EQ(QuotedWhenBlank("C:\\Program Files\\App\\uninstall.exe"),
            "\"C:\\Program Files\\App\\uninstall.exe\"");
  EXPECT_EQ(QuotedWhenBlank("C:\\Program Files (x86)\\A\\u.exe"), "\"C:\\Program Files (x86)\\A\\u.exe\"");
  EXPECT_EQ(QuotedWhenBlank("C:\\Tools\\u.exe"), "C:\\Tools\\u.exe");
  EXPECT_EQ(QuotedWhenBlank("C:\\Tab\there\\u.exe"), "\"C:\\Tab\there\\u.exe\"");
  EXPECT_EQ(QuotedWhenBlank("\"C:\\A B\\u.exe\""), "\"C:\\A B\\u.exe\"");
  EXPECT_EQ(QuotedWhenBlank(""), "");
}

}  // namespace
