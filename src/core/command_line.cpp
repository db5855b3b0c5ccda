#include "core/command_line.h"

#include "core/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of /P, /S and /R starts at the fourth character; the third only separates it.
std::string_view ValueOf(std::string_view arg) {
  return arg.size() > 3 ? arg.substr(3) : std::string_view();
}

}  // namespace

std::string_view NextCommandArgument(std::string_view& rest) {
  size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  rest.remove_prefix(i);
  if (rest.empty()) return {};
  if (rest[0] == '"') {
    // Quoted: up to the next quote, which is consumed; unterminated runs to the end.
    size_t close = rest.find('"', 1);
    std::string_view arg = rest.substr(1, close == std::string_view::npos ? close : close - 1);
    rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    return arg;
  }
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view arg = rest.substr(0, end);
  rest.remove_prefix(end);
  return arg;
}

CommandLine ParseCommandLine(std::string_view argumentsAfterProgramName) {
  CommandLine result;
  std::string_view rest = argumentsAfterProgramName;
  for (;;) {
    std::string_view arg = NextCommandArgument(rest);
    if (arg.empty()) break;  // the end, or an empty argument such as ""
    if (arg.size() < 2 || arg[0] != '/') continue;
    switch (UpperAscii(arg[1])) {
      case 'Q':
        result.quiet = true;
        break;
      case 'P':
        result.programDir = std::string(ValueOf(arg));
        break;
      case 'S':
        result.startMenu = std::string(ValueOf(arg));
        break;
      case 'R':
        // Only the low 8 bits of the number count: /R:257 is /R:1.
        result.taskSelector = static_cast<int8_t>(
            static_cast<uint8_t>(static_cast<uint32_t>(ParseDecimal(ValueOf(arg))) & 0xFFu));
        break;
      default:
        break;
    }
  }
  return result;
}

std::string_view ArgumentsAfterProgramName(std::string_view commandLine) {
  size_t i = 0;
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  if (i < commandLine.size() && commandLine[i] == '"') {
    size_t close = commandLine.find('"', i + 1);
    return commandLine.substr(close == std::string_view::npos ? commandLine.size() : close + 1);
  }
  while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  return commandLine.substr(i);
}
