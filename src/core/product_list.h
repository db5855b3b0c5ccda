#pragma once
// The list of a product package's files and folders, uninstall.lst: one package name a line
// (backslashes, folders ending in one), written by kvpack beside the uninstaller and read by it
// to know which files of the program directory are the product's own.
#include <string>
#include <string_view>
#include <vector>

// The list file's name in the product package and the program directory.
inline constexpr char kProductListName[] = "uninstall.lst";

// The list's text for these package names, each line ended by CR LF.
std::string ProductListText(const std::vector<std::string>& names);

struct ProductList {
  std::vector<std::string> files;    // relative to the program directory
  std::vector<std::string> folders;  // ending in a backslash; deepest first
  int unsafe = 0;                    // lines that would leave the program directory, skipped
};

// Reads the list: lines ended by CR LF or LF, blank lines passed over. A line that is not a safe
// relative name (absolute, with a drive or "..", or a character no file name holds) is counted
// in `unsafe` and left out.
ProductList ParseProductList(std::string_view text);
