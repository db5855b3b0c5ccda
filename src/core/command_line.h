#pragma once
// The installer's switches: /Q quiet, /P program directory, /S start-menu folder, /R task selector.
#include <cstdint>
#include <string>
#include <string_view>

struct CommandLine {
  bool quiet = false;
  std::string programDir;   // /P value; empty counts as not given
  std::string startMenu;    // /S value; empty counts as not given
  int8_t taskSelector = 1;  // /R value, low 8 bits
};

// Reads the arguments that follow the program's own name. Arguments are separated by blanks
// (and tabs); one that begins with a double quote runs to the next double quote and is taken
// without the quotes. The scan ends at the first empty argument. Switch letters are matched after
// upper-casing the first two characters; the third character of /P, /S and /R separates the value
// and is not examined.
CommandLine ParseCommandLine(std::string_view argumentsAfterProgramName);

// Takes the next argument off `rest`: blanks and tabs skipped, then either a quoted argument up
// to the next quote (taken without the quotes) or the text up to the next blank. An empty view
// at the end of the text.
std::string_view NextCommandArgument(std::string_view& rest);

// The part of a full command line (as GetCommandLineA gives it) after the program's own name,
// which may be quoted and contain blanks.
std::string_view ArgumentsAfterProgramName(std::string_view commandLine);
