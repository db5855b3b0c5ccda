#pragma once
// The language chooser: a small window listing the entries of the language list, shown when the
// user's language matches none of several entries.
#include <string>
#include <string_view>

// Numbers of the chooser window and its controls.
enum : int {
  kLanguageWindowNumber = 4,
  kLanguageList = 71,
  kLanguageOk = 72,
};

// The file name of the entry the user picked; empty when the window was closed or could not be
// opened.
std::string ShowLanguageChooser(std::string_view list);
