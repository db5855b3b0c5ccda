#pragma once
// Choosing the language file and loading the interface texts from it.
#include <string>
#include <string_view>

// The user's language number: the primary language of the default language identifier.
int UserLanguageNumber();
// The language file named by the list, picked by the user's language number when the list has
// several entries (the chooser asks when none matches). Records the language number in g_run
// when it took part. May be empty.
std::string ChooseLanguageFile(std::string_view list);
// Forms the defaults from the product title and version in g_run.setup, then reads every text
// from the file over its default. A missing or unreadable file leaves the defaults.
void LoadInterfaceTexts(const std::string& path);
// Start-up step: choose the file from the descriptor's language list, load the texts from the
// temporary folder and remember the file name in g_run.languageFile.
void LoadLanguage();
