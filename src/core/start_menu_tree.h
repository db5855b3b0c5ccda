#pragma once
// The start menu chooser's folder tree, without system calls: the folder list gathered from the
// two Programs folders, its order, the tree's items by depth, and the item that a folder path
// names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A folder found while walking a Programs folder (the folder's path, a backslash, the subfolder's
// name) as a path relative to the Programs folder `root`: every occurrence of `root` is removed
// from the full path (case-sensitive), as the chooser has always named folders.
std::string RelativeStartMenuPath(std::string_view fullPath, std::string_view root);

// Adds `path` to the list unless the list holds exactly the same text already (a folder that
// exists in both Programs folders is listed once; names differing only in case are not the same).
void AddStartMenuFolder(std::vector<std::string>& list, std::string path);

// Sorts the list by whole paths, without regard to the case of ASCII letters.
void SortStartMenuFolders(std::vector<std::string>& list);

// One item of the tree: its label (the path's last component) and level (the number of
// backslashes in the path).
struct StartMenuItem {
  std::string label;
  int level = 0;
};
std::vector<StartMenuItem> StartMenuTreeItems(const std::vector<std::string>& sortedList);

// The parent of item `index`: the nearest preceding item of a smaller level; -1 for none.
int StartMenuItemParent(const std::vector<StartMenuItem>& items, size_t index);

// The path of item `index`: its labels from the root down, joined by backslashes.
std::string StartMenuItemPath(const std::vector<StartMenuItem>& items, size_t index);

// The item that `path` names, or the deepest item on its way that exists; -1 when not even its
// first component is an item at level 0. Labels are compared exactly.
int FindStartMenuItem(const std::vector<StartMenuItem>& items, std::string_view path);
