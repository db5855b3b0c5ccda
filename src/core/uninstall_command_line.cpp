/*
 * Reads and writes the uninstaller's switches. Each argument from NextCommandArgument is matched
 * by its name prefix, without regard to case, and numbers go through ParseDecimal.
 * UninstallCopyArguments writes the form the parser reads back.
 */
#include "core/uninstall_command_line.h"

#include "core/command_line.h"
#include "core/text.h"

namespace {

// The value of "NAME=value" when the argument starts with that name, any case.
bool ValueAfter(std::string_view arg, std::string_view name, std::string_view& value) {
  if (arg.size() < name.size() || !EqualsNoCase(arg.substr(0, name.size()), name)) return false;
  value = arg.substr(name.size());
  return true;
}

uint32_t HandleNumber(std::string_view text) {
  // Read as signed and reinterpreted, "4294967295" and "-1" both give 0xFFFFFFFF.
  return static_cast<uint32_t>(ParseDecimal(text));
}

}  // namespace

UninstallCommandLine ParseUninstallCommandLine(std::string_view argumentsAfterProgramName) {
  UninstallCommandLine result;
  std::string_view rest = argumentsAfterProgramName;
  for (;;) {
    std::string_view arg = NextCommandArgument(rest);
    if (arg.empty()) break;
    std::string_view value;
    if (ValueAfter(arg, "/FROM=", value))
      result.from = std::string(value);
    else if (ValueAfter(arg, "/PARENT=", value))
      result.parent = HandleNumber(value);
    else if (ValueAfter(arg, "/RESULT=", value))
      result.result = HandleNumber(value);
    else if (EqualsNoCase(arg, "/Q"))
      result.quiet = true;
  }
  return result;
}

std::string UninstallCopyArguments(bool quiet, std::string_view from, uint32_t parent,
                                   uint32_t result) {
  std::string arguments = quiet ? "/Q " : "";
  // The whole /FROM argument is quoted, so a path with blanks stays one argument.
  arguments += "\"/FROM=" + std::string(from) + "\" /PARENT=" + std::to_string(parent) +
               " /RESULT=" + std::to_string(result);
  return arguments;
}
