/*
 * Splits the descriptor's language list into entries, picks the file for a language number, and
 * builds the chooser's items; the chooser's items and its answer come from the same entry order,
 * so a position maps back to the entry that was shown.
 */
#include "core/language_list.h"

#include "core/text.h"

std::vector<std::string_view> LanguageEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  size_t start = 0;
  for (size_t bar; (bar = list.find('|', start)) != std::string_view::npos; start = bar + 1)
    entries.push_back(list.substr(start, bar - start));
  return entries;
}

std::string_view LanguageEntryFile(std::string_view entry) {
  return entry.substr(0, entry.find('#'));
}

int32_t LanguageEntryNumber(std::string_view entry) {
  size_t hash = entry.find('#');
  if (hash == std::string_view::npos) return 0;
  std::string_view rest = entry.substr(hash + 1);
  return ParseDecimal(rest.substr(0, rest.find('#')));
}

LanguagePick PickLanguageFile(std::string_view list, int32_t languageNumber) {
  LanguagePick pick{{}, false, false};
  // Two or more "|" mean several entries; a one-entry list such as "German.lng#7|" takes the plain
  // branch whatever its number.
  if (CountChar(list, '|') > 1) {
    pick.detected = true;
    // No break: a later matching entry overwrites an earlier one.
    for (std::string_view entry : LanguageEntries(list))
      if (LanguageEntryNumber(entry) == languageNumber)
        pick.file = std::string(LanguageEntryFile(entry));
    pick.needsChooser = pick.file.empty();
    return pick;
  }
  std::string_view name = list.substr(0, list.find('#'));
  pick.file = std::string(name.substr(0, name.find('|')));
  return pick;
}

std::vector<std::string> LanguageChooserItems(std::string_view list) {
  std::vector<std::string> items;
  for (std::string_view entry : LanguageEntries(list)) {
    if (items.size() == kMaxChooserEntries) break;
    std::string_view file = LanguageEntryFile(entry);
    // The extension is dropped at the first ".", so "German.lng" shows as " German".
    items.push_back(" " + std::string(file.substr(0, file.find('.'))));
  }
  return items;
}

std::string LanguageChooserFile(std::string_view list, int position) {
  if (position < 0 || static_cast<size_t>(position) >= kMaxChooserEntries) return {};
  std::vector<std::string_view> entries = LanguageEntries(list);
  if (static_cast<size_t>(position) >= entries.size()) return {};
  return std::string(LanguageEntryFile(entries[position]));
}
