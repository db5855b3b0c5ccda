#pragma once
// The start menu chooser: the folders that exist in the start menu's Programs folders, as a tree
// to pick one from.
#include <string>
#include <vector>

// Numbers of the chooser window and its controls.
enum : int {
  kChooserWindowNumber = 2,
  kChooserTree = 38,
  kChooserApply = 39,
};

// The chosen folder relative to the Programs folder (for example Accessories\Games), the given
// field text when the user applied without a selection, or empty text when the chooser was
// closed or could not be opened. `fieldText` preselects the folder it names. The main window
// (the wizard) is disabled while the chooser is open.
std::string ChooseStartMenuFolder(const std::string& fieldText);

// The folders of the user's and the all-users Programs folders, relative to them, without
// duplicates, sorted as the tree shows them.
std::vector<std::string> StartMenuFolderList();
