#pragma once
// The uninstaller's switches. A user or deployment tool gives /Q; the copy of the uninstaller
// that does the work in the temporary folder is started with /FROM, /PARENT and /RESULT.
#include <cstdint>
#include <string>
#include <string_view>

struct UninstallCommandLine {
  bool quiet = false;     // /Q: no questions and no windows, user files kept
  std::string from;       // /FROM=path: the uninstaller in the program directory that started us
  uint32_t parent = 0;    // /PARENT=n: inherited handle of that process, to wait for its end
  uint32_t result = 0;    // /RESULT=n: inherited pipe handle that takes the exit code to it
};

// Reads the arguments after the program's own name (see NextCommandArgument). Switch names are
// matched without regard to case; a value runs from after the "=" to the end of its argument, so
// a path with blanks is given quoted as a whole: "/FROM=C:\Program Files\Tool\uninstall.exe".
// Unknown arguments are passed over.
UninstallCommandLine ParseUninstallCommandLine(std::string_view argumentsAfterProgramName);

// The arguments that start the working copy: /Q when quiet, then the three values.
std::string UninstallCopyArguments(bool quiet, std::string_view from, uint32_t parent,
                                   uint32_t result);
