#pragma once
// The interface texts: every string the installer shows or hands to the uninstaller, named
// Group/Key after the language file, held over built-in English defaults.
#include <cstddef>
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

// The fixed set of texts, in the order they are read from a language file.
size_t InterfaceTextCount();
std::string_view InterfaceTextGroup(size_t index);
std::string_view InterfaceTextKey(size_t index);
// The built-in default of a text as last formed by ResetInterfaceTexts ("|" not yet replaced).
const std::string& InterfaceTextDefault(size_t index);
