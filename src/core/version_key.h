#pragma once
// Texts used when comparing two files' version information: the translation key under which a
// version resource keeps its strings, and the date shown for a file that has no version.
#include <cstdint>
#include <string>

// Language identifier and code page as four upper-case hexadecimal digits each, language first:
// (0x0407, 0x04B0) gives "040704B0", (0x0409, 65001) gives "0409FDE9".
std::string TranslationKey(uint16_t language, uint16_t codePage);

// "yyyy-mm-dd  hh:ii" with two blanks between date and time, every field zero-padded.
std::string FormatFileDate(int year, int month, int day, int hour, int minute);
