#pragma once
// The start menu chooser: the folders that exist in the start menu's Programs folders, as a tree
// to pick one from.
#include <string>

// The chosen folder relative to the Programs folder (for example Accessories\Games), the given
// field text when the user applied without a selection, or empty text when the chooser was
// closed or could not be opened. `fieldText` preselects the folder it names.
std::string ChooseStartMenuFolder(const std::string& fieldText);
