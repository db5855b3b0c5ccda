#pragma once
// Small text helpers shared by the whole installer: numbers as C's atoi reads them, ASCII case,
// counting and replacing, and the parts of a path.
#include <cstdint>
#include <string>
#include <string_view>

// Leading blanks and tabs (and other white space), optional sign, decimal digits up to the first
// other character; no digits give 0. Accumulates modulo 2^32, as the installer's readers do.
int32_t ParseDecimal(std::string_view text);

// Upper-cases ASCII a-z only.
char UpperAscii(char c);
bool EqualsNoCase(std::string_view a, std::string_view b);

size_t CountChar(std::string_view text, char c);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string TrimBlanksTabs(std::string_view text);

// Path parts: folder part up to and including the last backslash or slash (a leading quote left
// out, nothing after a "|" examined); file name part after it, ending before a quote; extension
// after the last "." of the file name part (empty when none).
std::string FolderPart(std::string_view path);
std::string FileNamePart(std::string_view path);
std::string ExtensionOf(std::string_view path);

// A path as one command-line argument: in double quotes when it holds a blank or a tab (and is
// not quoted yet), else unchanged.
std::string QuotedWhenBlank(std::string_view path);
