#pragma once
// Windows-1252, the code page of names in packages, and UTF-8, the names of Linux file systems.
#include <string>
#include <string_view>

// UTF-8 to Windows-1252 and back. False when a character has no Windows-1252 form or the UTF-8
// is malformed.
bool Utf8ToWindows1252(std::string_view utf8, std::string& out);
std::string Windows1252ToUtf8(std::string_view text);
