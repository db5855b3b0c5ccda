#pragma once
// The language chooser: a small window listing the entries of the language list, shown when the
// user's language matches none of several entries.
#include <string>
#include <string_view>

// The file name of the entry the user picked; empty when the window was closed.
std::string ShowLanguageChooser(std::string_view list);
