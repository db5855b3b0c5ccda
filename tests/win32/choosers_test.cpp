// The start menu chooser and the language chooser, run in this process against the real start
// menu folders: a second thread reads the windows as they are shown and answers them.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/interface_texts.h"
#include "core/placeholders.h"
#include "dialog_helpers.h"
#include "install/folders.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/window.h"
#include "win32_helpers.h"
#include "wizard/language_chooser.h"
#include "wizard/start_menu_chooser.h"

namespace {

std::string Tag() { return "KvChooser" + std::to_string(GetCurrentProcessId()); }

// The tree as shown: each item's label, indented two blanks a level; and which is selected.
struct ShownTree {
  std::vector<std::string> items;
  std::string selected;  // label of the selected item; empty for none
};

void ReadItems(HWND tree, HTREEITEM first, int level, const std::string& prefix, ShownTree& shown) {
  for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
    char label[260] = {};
    TVITEMA data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = label;
    data.cchTextMax = sizeof label;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    // Only the fixture's own folders count: the start menu holds others too.
    if (level > 0 || std::string(label).rfind(prefix, 0) == 0)
      shown.items.push_back(std::string(static_cast<size_t>(level) * 2, ' ') + label);
    if (TreeView_GetSelection(tree) == item) shown.selected = label;
    if (HTREEITEM child = TreeView_GetChild(tree, item))
      ReadItems(tree, child, level + 1, prefix, shown);
  }
}

ShownTree ReadTree(HWND chooser, const std::string& prefix) {
  ShownTree shown;
  HWND tree = FindControl(chooser, kChooserTree);
  ReadItems(tree, TreeView_GetRoot(tree), 0, prefix, shown);
  return shown;
}

// Folders below both Programs folders for one test, removed at the end.
class StartMenuFixture {
 public:
  StartMenuFixture(const std::vector<std::string>& user, const std::vector<std::string>& common)
      : tag_(Tag()) {
    for (const auto& [root, folders] : {std::pair{ResolveFolder(kFolderPrograms), user},
                                        {ResolveFolder(kFolderCommonPrograms), common}})
      for (const std::string& folder : folders) {
        std::string path = root;
        for (size_t start = 0; start <= folder.size();) {
          size_t slash = folder.find('\\', start);
          if (slash == std::string::npos) slash = folder.size();
          path += (start == 0 ? tag_ : "") + folder.substr(start, slash - start) + "\\";
          CreateDirectoryA(path.c_str(), nullptr);
          start = slash + 1;
        }
        made_.push_back(root + tag_ + folder.substr(0, folder.find('\\')) + "\\");
      }
  }
  ~StartMenuFixture() {
    for (const std::string& folder : made_) DeleteFolderTree(folder);
  }
  const std::string& tag() const { return tag_; }

 private:
  std::string tag_;
  std::vector<std::string> made_;
};

// A main window stands in for the wizard, which the chooser disables while it is open.
struct MainWindowStandIn {
  HWND window;
  MainWindowStandIn() {
    WindowOptions options;
    options.number = 1;
    options.caption = " Wizard";
    options.clientWidth = 480;
    options.clientHeight = 335;
    window = CreateTopWindow(options);
    ShowWindow(window, SW_SHOW);
    SetMainWindow(window);
  }
  ~MainWindowStandIn() {
    SetMainWindow(nullptr);
    DestroyWindow(window);
    while (PollEvent().type != EventType::kNone) {
    }
  }
};

TEST(StartMenuChooser, ShowsBothProgramsFoldersAsOneTreeAndAppliesTheSelection) {
  ResetInterfaceTexts("T", "");
  MainWindowStandIn wizard;
  StartMenuFixture fixture({"Acc\\Games", "Tools\\Sub", "Tools 2", "Games"},
                           {"Acc\\System Tools", "games"});
  const std::string t = fixture.tag();

  struct Case {
    const char* name;
    std::string field;     // the start menu field's text when the chooser opens
    std::string selected;  // the item preselected, empty for none
    int answer;            // kChooserApply, or 0 to close the window
    std::string result;
  };
  const Case cases[] = {
      {"deepest existing folder", t + "Acc\\Games\\Extra", "Games", kChooserApply,
       t + "Acc\\Games"},
      {"no match, applied", t + "Nothing", "", kChooserApply, t + "Nothing"},
      {"closed", t + "Acc", t + "Acc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownTree shown;
    bool wizardDisabled = false;
    // Without a selection Apply asks the user to choose; the box is answered with OK.
    DialogAnswerer noSelection(" Select Start Menu Folder", IDOK, c.selected.empty() ? 20000 : 1);
    WindowAnswerer answerer(" Select Directory", [&](HWND chooser) {
      WaitUntil([&] { return IsWindowVisible(chooser) != FALSE; });
      shown = ReadTree(chooser, t);
      wizardDisabled = !IsWindowEnabled(wizard.window);
      if (c.answer == 0) PostMessageA(chooser, WM_CLOSE, 0, 0);
      return c.answer;
    });
    EXPECT_EQ(ChooseStartMenuFolder(c.field), c.result);
    ASSERT_TRUE(answerer.Wait());
    EXPECT_EQ(noSelection.Wait().found, c.selected.empty() && c.answer == kChooserApply);
    EXPECT_TRUE(wizardDisabled);
    EXPECT_TRUE(IsWindowEnabled(wizard.window)) << "enabled again when the chooser closes";
    EXPECT_EQ(shown.selected, c.selected);
    // One Acc with the subfolders of both Programs folders; Tools 2 between Tools and its
    // subfolder, which then stands under it; Games and games both.
    const std::vector<std::string> expected = {
        t + "Acc", "  Games", "  System Tools", t + "Games", t + "games",
        t + "Tools", t + "Tools 2", "  Sub",
    };
    EXPECT_EQ(shown.items, expected);
  }
}

TEST(LanguageChooser, ListsTheEntriesAndReturnsTheChosenFile) {
  struct Case {
    const char* name;
    int position;  // the item chosen before OK; -1 to close the window instead
    std::string file;
  };
  for (const Case& c : {Case{"first", 0, "lng\\A.lng"}, Case{"third", 2, "C.txt"},
                        Case{"closed", -1, ""}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> items;
    int firstSelected = -2;
    RECT client{};
    WindowAnswerer answerer(" Kestravon", [&](HWND chooser) {
      HWND list = FindControl(chooser, kLanguageList);
      const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
      }
      firstSelected = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
      GetClientRect(chooser, &client);
      if (c.position < 0) {
        PostMessageA(chooser, WM_CLOSE, 0, 0);
        return 0;
      }
      SendMessageA(list, CB_SETCURSEL, c.position, 0);
      return int(kLanguageOk);
    });
    EXPECT_EQ(ShowLanguageChooser("lng\\A.lng#7|B.x.lng#12|C.txt#10|"), c.file);
    ASSERT_TRUE(answerer.Wait());
    EXPECT_EQ(items, (std::vector<std::string>{" lng\\A", " B", " C"}));
    EXPECT_EQ(firstSelected, 0) << "the first entry is selected";
    EXPECT_EQ(client.right, 140);
    EXPECT_EQ(client.bottom, 55);
  }
}

}  // namespace
