// kvpack command line: see kvpack --help.
#include <cstdio>
#include <string>
#include <vector>

#include "kvpack_lib.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // The ANSI argv cannot carry every file name; take the wide command line as UTF-8.
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    args.push_back(arg);
  }
  if (wide) LocalFree(wide);
#else
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  (void)argc;
  std::string out, warnings, error;
  const int code = kvpack::Run(args, out, warnings, error);
  std::fputs(out.c_str(), stdout);
  std::fputs(warnings.c_str(), stderr);
  if (code != 0) std::fprintf(stderr, "kvpack: %s\n", error.c_str());
  return code;
}
