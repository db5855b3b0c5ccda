#pragma once
// The interface texts: every string the installer shows or hands to the uninstaller, named
// Group/Key after the language file, held over built-in English defaults.
#include <string>
#include <string_view>

class IniDocument;

// The current text of Group/Key (group and key as written in the language file's table).
// An unknown name yields an empty text.
const std::string& Text(std::string_view group, std::string_view key);

// Forms the defaults that embed the product title and version, and resets all texts to defaults.
void ResetInterfaceTexts(std::string_view title, std::string_view version);

// Reads every text from the language document over its default ("|" becomes a line feed in the
// two titles).
void ReadInterfaceTexts(IniDocument& language);
