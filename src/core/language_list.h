#pragma once
// The language list of the setup descriptor: entries "file#number", each ended by "|", for
// example "German.lng#7|English.lng#9|".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The chooser keeps its selection in a signed 8-bit number, so it offers at most this many.
constexpr size_t kMaxChooserEntries = 127;

// The entries of the list: the texts before each "|" (text after the last "|" is no entry).
std::vector<std::string_view> LanguageEntries(std::string_view list);
// File name of an entry: the text before its first "#".
std::string_view LanguageEntryFile(std::string_view entry);
// Language number of an entry: the field after its first "#", read as a decimal; 0 when none.
int32_t LanguageEntryNumber(std::string_view entry);

struct LanguagePick {
  std::string file;      // chosen file name, possibly empty
  bool needsChooser;     // several entries and none for this language: the user must choose
  bool detected;         // the user's language number took part in the choice
};
// With two or more entries the last entry whose number equals `languageNumber` wins; with zero
// or one "|" the file is the text before the first "#" and the first "|".
LanguagePick PickLanguageFile(std::string_view list, int32_t languageNumber);

// Items of the chooser: a blank and the entry's file name up to its first ".", at most
// kMaxChooserEntries of them.
std::vector<std::string> LanguageChooserItems(std::string_view list);
// File name of the entry at a chooser position; empty when the position is out of range.
std::string LanguageChooserFile(std::string_view list, int position);
