// The start menu chooser's folder list and tree, from the folders the walk finds.
#include "core/start_menu_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list as the chooser builds it: the user's folders, then the all-users folders, each in the
// walk's order (subfolders before their folder), duplicates dropped, then sorted.
std::vector<std::string> List(const std::vector<std::string>& user,
                              const std::vector<std::string>& common) {
  std::vector<std::string> list;
  for (const std::string& path : user)
    AddStartMenuFolder(list, RelativeStartMenuPath("C:\\U\\Programs\\" + path, "C:\\U\\Programs\\"));
  for (const std::string& path : common)
    AddStartMenuFolder(list, RelativeStartMenuPath("C:\\All\\Programs\\" + path, "C:\\All\\Programs\\"));
  SortStartMenuFolders(list);
  return list;
}

std::vector<std::string> Shown(const std::vector<StartMenuItem>& items) {
  std::vector<std::string> shown;
  for (const StartMenuItem& item : items)
    shown.push_back(std::string(static_cast<size_t>(item.level) * 2, ' ') + item.label);
  return shown;
}

TEST(StartMenuTree, FoldersOfBothProgramsFoldersMergeIntoOneTree) {
  const std::vector<StartMenuItem> items = StartMenuTreeItems(
      List({"Accessories\\Games", "Accessories", "Tools\\Sub", "Tools", "Tools 2", "Games"},
           {"Accessories\\System Tools", "Accessories", "games"}));
  // A sibling that extends a name with a character sorting before the backslash lands between
  // the folder and its subfolders; folders differing only in case both appear.
  const std::vector<std::string> expected = {
      "Accessories", "  Games", "  System Tools", "Games", "games", "Tools", "Tools 2", "  Sub",
  };
  EXPECT_EQ(Shown(items), expected);
  EXPECT_EQ(StartMenuItemPath(items, 1), "Accessories\\Games");
  EXPECT_EQ(StartMenuItemPath(items, 2), "Accessories\\System Tools");
  EXPECT_EQ(StartMenuItemPath(items, 7), "Tools 2\\Sub") << "shown under the sibling";
  EXPECT_EQ(StartMenuItemParent(items, 0), -1);
  EXPECT_EQ(StartMenuItemPath(items, 99), "");
}

TEST(StartMenuTree, FieldPreselectsTheDeepestExistingFolder) {
  const std::vector<StartMenuItem> items =
      StartMenuTreeItems(List({"Accessories\\Games", "Accessories", "Zeta"}, {}));
  struct Case {
    const char* field;
    int item;
  };
  for (const Case& c : {Case{"Accessories\\Games\\Extra", 1}, Case{"Accessories\\Games", 1},
                        Case{"Accessories", 0}, Case{"Accessories\\", 0}, Case{"accessories", -1},
                        Case{"Nothing\\Games", -1}, Case{"Zeta", 2}, Case{"", -1}}) {
    EXPECT_EQ(FindStartMenuItem(items, c.field), c.item) << c.field;
  }
  EXPECT_EQ(FindStartMenuItem({}, "Accessories"), -1);
}

TEST(StartMenuTree, RelativePathsLoseEveryOccurrenceOfTheRoot) {
  EXPECT_EQ(RelativeStartMenuPath("C:\\P\\Vendor", "C:\\P\\"), "Vendor");
  EXPECT_EQ(RelativeStartMenuPath("C:\\P\\Vendor\\C:\\P\\x", "C:\\P\\"), "Vendor\\x");
  EXPECT_EQ(RelativeStartMenuPath("c:\\p\\Vendor", "C:\\P\\"), "c:\\p\\Vendor") << "case counts";
}

}  // namespace
