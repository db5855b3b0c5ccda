#pragma once
// The one open INI file of the process, bound to the disk: open shared for reading, fall back to
// read-only, remember a path that did not open so the file is created on close, save on close.
#include <cstdint>
#include <string>
#include <string_view>

class IniDocument;

int OpenIniFile(const std::string& path);  // non-zero when the file could be opened
int SelectIniGroup(std::string_view group);
std::string ReadIniString(std::string_view key, std::string_view def = {});
int32_t ReadIniNumber(std::string_view key, int32_t def);
void WriteIniString(std::string_view key, std::string_view value);
void WriteIniNumber(std::string_view key, int32_t value);
void CloseIniFile();

// The document of the open file (empty when none is open), for the portable readers in core/
// (descriptor, texts).
IniDocument& CurrentIniDocument();
