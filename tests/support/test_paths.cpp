/*
 * Turns the Unix source and build paths built into the program into Wine Z: drive paths that end
 * in a backslash.
 */
#include "test_paths.h"

namespace {
std::string WinePath(std::string unix) {
  for (char& c : unix)
    if (c == '/') c = '\\';
  return "Z:" + unix + "\\";
}
}  // namespace

std::string SourceDir() { return WinePath(KV_SOURCE_DIR); }
std::string BuildDir() { return WinePath(KV_BUILD_DIR); }
