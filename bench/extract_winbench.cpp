// Times the stub's extraction of a product package into a folder (best of several runs) and
// prints the figures; bench/run_extract.sh sets it against cp -r of the same files.
// Usage: extract_winbench PACKAGE TARGETFOLDER [RUNS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "package/package.h"
#include "win32_helpers.h"

namespace {
double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: extract_winbench PACKAGE TARGETFOLDER [RUNS]\n");
    return 2;
  }
  const std::string package = argv[1];
  std::string target = argv[2];
  if (target.back() != '\\') target += '\\';
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  double best = 1e9;
  bool ok = true;
  uint32_t bytes = 0;
  size_t entries = 0;
  for (int run = 0; run < runs; ++run) {
    DeleteFolderTree(target);
    const double start = Now();
    ok = OpenPackage(package, nullptr) && ok;
    ok = ExtractPackage(target, "") && ok;
    ClosePackage();
    const double seconds = Now() - start;
    if (seconds < best) best = seconds;
    bytes = g_package.totalSize;
    entries = g_package.entries.size();
  }
  std::printf("extract_seconds=%.3f entries=%zu bytes=%u mb_per_s=%.1f ok=%d\n", best, entries,
              bytes, bytes / best / 1e6, ok ? 1 : 0);
  return ok ? 0 : 1;
}
