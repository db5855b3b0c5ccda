/*
 * Builds the chooser's folder tree from plain strings. Relative paths are gathered without exact
 * duplicates and sorted without regard to case, then turned into labelled items. The items' levels
 * alone hold the tree, since a parent is just the nearest earlier item of a lower level. Paths are
 * rebuilt by climbing parents, and found again by matching one component per level.
 */
#include "core/start_menu_tree.h"

#include <algorithm>

#include "core/text.h"

std::string RelativeStartMenuPath(std::string_view fullPath, std::string_view root) {
  return root.empty() ? std::string(fullPath) : ReplaceAll(fullPath, root, "");
}

void AddStartMenuFolder(std::vector<std::string>& list, std::string path) {
  if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
}

void SortStartMenuFolders(std::vector<std::string>& list) {
  // Stable, so that names equal but for case keep the order in which they were found.
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                          return static_cast<unsigned char>(UpperAscii(x)) <
                                                 static_cast<unsigned char>(UpperAscii(y));
                                        });
  });
}

std::vector<StartMenuItem> StartMenuTreeItems(const std::vector<std::string>& sortedList) {
  std::vector<StartMenuItem> items;
  items.reserve(sortedList.size());
  for (const std::string& path : sortedList) {
    const size_t slash = path.rfind('\\');
    items.push_back({slash == std::string::npos ? path : path.substr(slash + 1),
                     static_cast<int>(CountChar(path, '\\'))});
  }
  return items;
}

int StartMenuItemParent(const std::vector<StartMenuItem>& items, size_t index) {
  // `i-- > 0` tests before it decrements, so i runs from index-1 down to 0 and item 0 is checked
  // without wrapping.
  for (size_t i = index; i-- > 0;)
    if (items[i].level < items[index].level) return static_cast<int>(i);
  return -1;
}

std::string StartMenuItemPath(const std::vector<StartMenuItem>& items, size_t index) {
  if (index >= items.size()) return {};
  std::string path = items[index].label;
  for (int parent = StartMenuItemParent(items, index); parent >= 0;
       parent = StartMenuItemParent(items, static_cast<size_t>(parent)))
    path = items[static_cast<size_t>(parent)].label + "\\" + path;
  return path;
}

int FindStartMenuItem(const std::vector<StartMenuItem>& items, std::string_view path) {
  std::vector<std::string_view> components;
  for (size_t start = 0;;) {
    const size_t slash = path.find('\\', start);
    // For the last component slash is npos and substr takes the rest: "A\B" gives "A" and "B", and
    // an empty path gives one empty component.
    components.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  int found = -1;
  size_t k = 0;  // the component sought, at level k
  for (size_t i = 0; i < items.size() && k < components.size(); ++i) {
    const int level = items[i].level;
    // The sorted order puts children right after their parent. For items A(0), A\X(1), B(0),
    // B\C(1), seeking "B\C" skips A and X, matches B at 2, then C at 3.
    if (level > static_cast<int>(k)) continue;  // deeper than the level sought
    // Once level k is sought, an item of a lower level means the matched folder's subtree has
    // ended without the next component.
    if (level < static_cast<int>(k)) break;     // the folder sought would have come before
    if (items[i].label == components[k]) {
      found = static_cast<int>(i);
      ++k;
    }
  }
  return found;
}
