/*
 * Collects the folders under the user's and the all-users Programs folders, turns them into
 * depth-ordered items and shows them as a tree in a window centred on the wizard. The wizard's
 * window is disabled while the chooser runs its own event loop, and enabled again on every path
 * out once it was disabled. Each tree item stores its position in the item vector, so the
 * selection leads straight back to its path. Apply without a selection shows a stop message and
 * hands back the field text unchanged.
 */
#include "wizard/start_menu_chooser.h"

#include <windows.h>

#include "core/interface_texts.h"
#include "core/placeholders.h"
#include "core/start_menu_tree.h"
#include "install/folders.h"
#include "platform/handles.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

// Adds every folder below `folder` (ending in a backslash) to the list, each after its own
// subfolders, as a path relative to `root`.
void Walk(const std::string& root, const std::string& folder, std::vector<std::string>& list) {
  WIN32_FIND_DATAA found;
  FindHandle find(FindFirstFileA((folder + "*.*").c_str(), &found));
  if (!find.Valid()) return;
  do {
    const std::string name = found.cFileName;
    // Only subfolders count; files and the "." and ".." entries are passed over.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..")
      continue;
    // Recursing first puts each folder's subfolders into the list before the folder itself.
    Walk(root, folder + name + "\\", list);
    AddStartMenuFolder(list, RelativeStartMenuPath(folder + name, root));
  } while (FindNextFileA(find.Get(), &found));
}

// Fills the tree by depth: an item goes under the nearest preceding item one level up. The
// items' handles, by their position.
std::vector<HTREEITEM> FillTree(HWND tree, const std::vector<StartMenuItem>& items) {
  std::vector<HTREEITEM> handles(items.size(), nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    // A parent always comes before the item, so its handle is already filled; a negative parent
    // puts the item at the top level.
    const int parent = StartMenuItemParent(items, i);
    handles[i] = AddTreeItem(tree, parent < 0 ? nullptr : handles[static_cast<size_t>(parent)],
                             items[i].label, static_cast<LPARAM>(i));
  }
  return handles;
}

HWND OpenChooser() {
  WindowOptions options;
  options.number = kChooserWindowNumber;
  options.caption = " " + Text("Requester", "RQ3_Titel");
  options.clientWidth = 220;
  options.clientHeight = 300;
  options.frame = WindowFrame::kSystemMenu;
  options.place = WindowPlace::kCentreOn;
  options.centreOn = MainWindow();
  options.owner = MainWindow();
  HWND chooser = CreateTopWindow(options);
  if (!chooser) return nullptr;
  if (!CreateControl(chooser, kChooserTree, ControlKind::kTreeView, 10, 10, 200, 260, "") ||
      !CreateControl(chooser, kChooserApply, ControlKind::kPushButton, 75, 276, 70, 20,
                     Text("Buttons", "Apply"))) {
    DestroyWindow(chooser);
    return nullptr;
  }
  return chooser;
}

}  // namespace

std::vector<std::string> StartMenuFolderList() {
  std::vector<std::string> list;
  for (int kind : {kFolderPrograms, kFolderCommonPrograms}) {
    const std::string root = ResolveFolder(kind);
    // A folder that cannot be resolved adds nothing; both roots fill one list.
    if (!root.empty()) Walk(root, root, list);
  }
  SortStartMenuFolders(list);
  return list;
}

std::string ChooseStartMenuFolder(const std::string& fieldText) {
  HWND chooser = OpenChooser();
  if (!chooser) return {};
  HWND wizard = MainWindow();
  // From here on every exit from the loop passes the matching enable below.
  if (wizard) EnableWindow(wizard, FALSE);

  HWND tree = FindControl(chooser, kChooserTree);
  const std::vector<StartMenuItem> items = StartMenuTreeItems(StartMenuFolderList());
  const std::vector<HTREEITEM> handles = FillTree(tree, items);
  ShowWindow(chooser, SW_SHOW);
  SetFocus(tree);
  // The tree selects its first item when it takes the focus; only the field's folder may be.
  const int current = FindStartMenuItem(items, fieldText);
  // With no matching folder, nullptr leaves the tree without a selection instead of the first
  // item.
  SelectTreeItem(tree, current < 0 ? nullptr : handles[static_cast<size_t>(current)]);

  std::string result;
  for (;;) {
    const UiEvent event = WaitEvent();
    if (event.type == EventType::kNone) break;
    if (event.window != chooser) continue;  // the wizard's events wait until the chooser closes
    if (event.type == EventType::kClose || event.type == EventType::kDestroyed) break;
    if (event.type != EventType::kClick || event.control != kChooserApply) continue;
    const LPARAM selected = SelectedTreeItem(tree);
    // A negative value means no item is selected.
    if (selected >= 0) {
      result = StartMenuItemPath(items, static_cast<size_t>(selected));
    } else {
      ShowMessage(" " + Text("Requester", "RQ1_Titel"), Text("Requester", "RQ1_Msg"),
                  kMessageStop);
      // Applying without a selection keeps what the field already held.
      result = fieldText;
    }
    break;
  }

  // The wizard is enabled before the chooser goes, so the system can hand activation back to it
  // rather than to another program's window.
  if (wizard) EnableWindow(wizard, TRUE);
  if (IsWindow(chooser)) DestroyWindow(chooser);
  // Events still queued for the chooser are dropped so the wizard's loop never sees them.
  DiscardEvents(chooser);
  return result;
}
