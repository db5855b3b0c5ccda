// The JC codec against zlib -9 and xz -6 on a corpus compressed file by file: total sizes,
// compression speed per level, and decoding speed against zlib's inflate. Prints figures only.
//
//   codec_bench FILE...        or        codec_bench @LIST   (one path a line)
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/jc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Processor time of this process: the machine may be shared, and wall time would charge the
// other programs' work to whichever codec runs at the moment.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
  }
};
double Seconds(double since) { return Clock::now() - since; }

bool ReadFile(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

struct Result {
  const char* name;
  uint64_t stored = 0;  // the smaller of packed and raw, as a package stores it
  double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '@') {
      std::ifstream list(argv[i] + 1);
      for (std::string line; std::getline(list, line);)
        if (!line.empty()) paths.push_back(line);
    } else {
      paths.push_back(argv[i]);
    }
  }
  std::vector<Bytes> files;
  uint64_t total = 0;
  for (const auto& path : paths) {
    Bytes data;
    if (!ReadFile(path, data)) continue;
    total += data.size();
    files.push_back(std::move(data));
  }
  if (files.empty()) {
    std::printf("codec_bench: no input files\n");
    return 0;
  }
  const double megabytes = total / 1e6;
  std::printf("corpus: %zu files, %.1f MB (speeds in processor time)\n\n", files.size(), megabytes);

  // zlib -9
  Result zlib{"zlib -9"};
  std::vector<Bytes> zlibStreams(files.size());
  {
    const auto start = Clock::now();
    for (size_t f = 0; f < files.size(); ++f) {
      uLongf size = compressBound(files[f].size());
      zlibStreams[f].resize(size);
      compress2(zlibStreams[f].data(), &size, files[f].data(), files[f].size(), 9);
      zlibStreams[f].resize(size);
      zlib.stored += std::min<uint64_t>(size, files[f].size());
    }
    zlib.seconds = Seconds(start);
  }
  // xz -6
  Result xz{"xz -6"};
  {
    const auto start = Clock::now();
    Bytes out;
    for (const Bytes& data : files) {
      out.resize(lzma_stream_buffer_bound(data.size()));
      size_t size = 0;
      lzma_easy_buffer_encode(6, LZMA_CHECK_NONE, nullptr, data.data(), data.size(), out.data(), &size,
                              out.size());
      xz.stored += std::min<uint64_t>(size, data.size());
    }
    xz.seconds = Seconds(start);
  }

  const PackLevel levels[] = {PackLevel::Fast, PackLevel::Normal, PackLevel::Max};
  const char* names[] = {"jc fast", "jc normal", "jc max"};
  std::vector<Result> ours;
  std::vector<Bytes> maxBlocks(files.size());
  size_t failures = 0;
  for (int l = 0; l < 3; ++l) {
    Result r{names[l]};
    std::vector<Bytes> blocks(files.size());
    const auto start = Clock::now();
    for (size_t f = 0; f < files.size(); ++f) {
      const bool packed = PackBlock(files[f], levels[l], blocks[f]);
      r.stored += packed ? blocks[f].size() : files[f].size();
    }
    r.seconds = Seconds(start);
    // Every block must decode to its file.
    Bytes out;
    for (size_t f = 0; f < files.size(); ++f) {
      out.assign(files[f].size() + 8, 0);
      if (UnpackBlock(blocks[f], out) != files[f].size() ||
          std::memcmp(out.data(), files[f].data(), files[f].size()) != 0)
        ++failures;
    }
    if (levels[l] == PackLevel::Max) maxBlocks = std::move(blocks);
    ours.push_back(r);
  }

  std::printf("%-10s %12s %10s %10s %10s\n", "codec", "bytes", "x zlib-9", "x xz-6", "MB/s");
  auto row = [&](const Result& r) {
    std::printf("%-10s %12llu %10.3f %10.3f %10.1f\n", r.name, static_cast<unsigned long long>(r.stored),
                double(r.stored) / zlib.stored, double(r.stored) / xz.stored, megabytes / r.seconds);
  };
  row(zlib);
  row(xz);
  for (const Result& r : ours) row(r);

  // Decoding: the best of a few passes over the whole corpus, each file into its own buffer.
  std::vector<Bytes> outputs(files.size());
  for (size_t f = 0; f < files.size(); ++f) outputs[f].resize(files[f].size() + 8);
  double jcBest = 1e30, inflateBest = 1e30;
  for (int pass = 0; pass < 3; ++pass) {
    auto start = Clock::now();
    for (size_t f = 0; f < files.size(); ++f) UnpackBlock(maxBlocks[f], outputs[f]);
    jcBest = std::min(jcBest, Seconds(start));
    start = Clock::now();
    for (size_t f = 0; f < files.size(); ++f) {
      uLongf size = outputs[f].size();
      uncompress(outputs[f].data(), &size, zlibStreams[f].data(), zlibStreams[f].size());
    }
    inflateBest = std::min(inflateBest, Seconds(start));
  }
  std::printf("\ndecode (output MB/s): jc max blocks %.1f, zlib inflate %.1f, ratio jc/inflate %.2f\n",
              megabytes / jcBest, megabytes / inflateBest, inflateBest / jcBest);
  std::printf("jc max / zlib -9 size: %.3f (target <= 0.92); jc fast speed %.1f MB/s (target >= 20)\n",
              double(ours[2].stored) / zlib.stored, megabytes / ours[0].seconds);
  std::printf("round-trip failures: %zu\n", failures);
  return 0;
}
