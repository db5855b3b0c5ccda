/*
 * Turns package file names into the uninstall list's text and back. ProductListText writes one
 * name a line. ParseProductList splits lines, drops blank and unsafe ones, turns slashes into
 * backslashes, and sorts each name into folders or files by its trailing backslash.
 */
#include "core/product_list.h"

#include <algorithm>

#include "core/safe_paths.h"
#include "core/text.h"

std::string ProductListText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += name;
    text += "\r\n";
  }
  return text;
}

ProductList ParseProductList(std::string_view text) {
  ProductList list;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // A CR before the LF is dropped, so "a.dll\r\n" and "a.dll\n" both give "a.dll".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!IsSafeRelativeName(line)) {
      ++list.unsafe;
      continue;
    }
    std::string name(line);
    std::replace(name.begin(), name.end(), '/', '\\');
    (name.back() == '\\' ? list.folders : list.files).push_back(std::move(name));
  }
  // A folder is removed after the folders inside it: deeper ones first, whatever the line order.
  std::stable_sort(list.folders.begin(), list.folders.end(),
                   [](const std::string& a, const std::string& b) {
                     return CountChar(a, '\\') > CountChar(b, '\\');
                   });
  return list;
}
