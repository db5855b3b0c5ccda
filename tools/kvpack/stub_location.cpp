// Where kvpack finds the stub when no --stub is given: beside itself (a build or an unpacked
// archive), then where cmake --install puts it, share/kestravon/ beside bin/. The uninstaller is
// taken from beside the stub found.
#include <system_error>

#include "kvpack_internal.h"

namespace kvpack {

std::vector<fs::path> StubCandidates(const fs::path& program) {
  const fs::path folder = program.parent_path();
  return {folder / "kestravon.exe",
          (folder / ".." / "share" / "kestravon" / "kestravon.exe").lexically_normal()};
}

bool FindStub(const fs::path& program, fs::path& stub, std::string& error) {
  if (program.empty()) {
    error = "no --stub given, and the system does not tell where kvpack itself lies: give --stub kestravon.exe";
    return false;
  }
  std::string looked;
  for (const fs::path& candidate : StubCandidates(program)) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) {
      stub = candidate;
      return true;
    }
    looked += (looked.empty() ? "" : " and ") + Show(candidate);
  }
  error = "no --stub given, and no stub found: looked for " + looked + " (give --stub kestravon.exe)";
  return false;
}

}  // namespace kvpack
