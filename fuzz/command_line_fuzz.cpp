// Parses arbitrary text as a full command line; values must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view arguments = ArgumentsAfterProgramName(text);
  // The arguments must be a tail of the text: no longer than it, starting inside it and ending
  // where it ends.
  if (arguments.size() > text.size() || arguments.data() < text.data() ||
      arguments.data() + arguments.size() != text.data() + text.size())
    std::abort();
  CommandLine cl = ParseCommandLine(arguments);
  // Switch values are copied out of the input, so each must fit in it and occur in it verbatim.
  if (cl.programDir.size() > size || cl.startMenu.size() > size) std::abort();
  if (!cl.programDir.empty() && text.find(cl.programDir) == std::string_view::npos) std::abort();
  if (!cl.startMenu.empty() && text.find(cl.startMenu) == std::string_view::npos) std::abort();
  // The whole line, program name included, is parsed as well.
  ParseCommandLine(text);
  return 0;
}
