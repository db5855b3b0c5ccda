#pragma once
// What the parts of kvpack share: host paths and files, package names, the progress bar and the
// commands that the command line runs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/jc.h"
#include "kvpack_lib.h"

#ifdef _WIN32
#include <io.h>
#define KV_ISATTY _isatty
#define KV_FILENO _fileno
#else
#include <unistd.h>
#define KV_ISATTY isatty
#define KV_FILENO fileno
#endif

namespace kvpack {

namespace fs = std::filesystem;

constexpr uint64_t kFiletimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 as FILETIME

// ---- Host files (host_files.cpp) ----

// A path as UTF-8 text for messages, and UTF-8 text (the command line) as a path.
std::string Show(const fs::path& p);
fs::path Utf8Path(const std::string& text);
// Sets `error` to "file: reason" and returns false.
bool Fail(std::string& error, const fs::path& file, const std::string& reason);
bool ReadWhole(const fs::path& path, std::vector<uint8_t>& data, std::string& error);
// The running program's own file; empty when the system does not tell.
fs::path OwnExecutable();
bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& data, std::string& error);
// A package name (Windows-1252) as text of this system, for messages and listings.
std::string DisplayName(const std::string& name);

// ---- Package names (package_names.cpp) ----

// The package form of a path below the root: components in Windows-1252 joined by backslashes.
// False with a reason when a component cannot be a Windows file name.
bool PackageName(const fs::path& relative, std::string& name, std::string& reason);

// ---- Commands (commands.cpp) ----

// Whether and from where `build` adds the uninstaller to the product package.
struct UninstallerChoice {
  bool add = true;              // false with --no-uninstaller
  std::filesystem::path path;   // --uninstaller; empty: uninstall.exe beside the stub
};

int CmdList(const fs::path& file, std::string& out, std::string& error);
int CmdVerify(const fs::path& file, std::string& out, std::string& error);
int CmdExtract(const fs::path& file, const fs::path& target, std::string& out, std::string& error);
int CmdPack(const fs::path& dir, const fs::path& output, PackLevel level, const TimeRule& times,
            std::string& out, std::string& error);
// What `kvpack build` is asked to make.
struct BuildRequest {
  fs::path setupDir, stub, output, productDir;  // productDir empty: no product package
  bool split = false;
  bool strict = false;  // stop when kvpack check finds errors
  std::string elevation;  // the level the installer's manifest asks for; empty: the stub's own
  UninstallerChoice uninstaller;
  PackLevel level = PackLevel::Normal;
  TimeRule times;
};
int CmdBuild(const BuildRequest& request, std::string& out, std::string& warnings,
             std::string& error);
// The stub's places when --stub is not given, relative to kvpack's own file, in the order looked
// at; FindStub takes the first that exists, or says where it looked.
std::vector<fs::path> StubCandidates(const fs::path& program);
bool FindStub(const fs::path& program, fs::path& stub, std::string& error);
// kvpack init: a starting setup folder in `dir`, which must not hold its files yet.
int CmdInit(const fs::path& dir, std::string& out, std::string& error);
// kvpack check: the findings go to `out`; the result is 1 when there are errors.
int CmdCheck(const fs::path& setupDir, const fs::path& productDir, bool split, std::string& out,
             std::string& error);

// A progress bar on a terminal for work of more than a few megabytes.
class Progress {
 public:
  Progress(const char* label, uint64_t total)
      : label_(label), total_(total),
        shown_(total >= (8u << 20) && KV_ISATTY(KV_FILENO(stderr))) {}
  ~Progress() {
    if (shown_ && drawn_ >= 0) std::fprintf(stderr, "\n");
  }
  void Advance(uint64_t bytes) {
    done_ += bytes;
    if (!shown_ || total_ == 0) return;
    const int percent = static_cast<int>(std::min<uint64_t>(100, done_ * 100 / total_));
    if (percent == drawn_) return;
    drawn_ = percent;
    char bar[41];
    const int filled = percent * 40 / 100;
    for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '-';
    bar[40] = 0;
    std::fprintf(stderr, "\r%s [%s] %3d%%", label_, bar, percent);
    std::fflush(stderr);
  }

 private:
  const char* label_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool shown_;
  int drawn_ = -1;
};

}  // namespace kvpack
