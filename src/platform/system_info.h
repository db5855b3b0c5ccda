#pragma once
// What the system tells about itself: shell folders by number, the system, Windows and
// temporary folders, a path's long form, the Windows family, and new GUIDs. Texts are empty when
// the system cannot give them.
#include <string>

// The shell folder of this number (CSIDL), without a trailing backslash.
std::string ShellFolderPath(int kind);

// The system folder, or the Windows folder; without a trailing backslash.
std::string SystemFolderPath(bool windows);

// The user's temporary folder in its long form, ending in a backslash.
std::string SystemTempFolder();

// The long form of an existing path; the path unchanged when the system cannot tell.
std::string LongPathName(const std::string& path);

// A new GUID in braces, as "{0E59F1D5-...}".
std::string NewGuidText();

// The NT family of Windows (bits 16 to 23 of GetVersion are not all zero).
bool IsNtFamily();
