// PackBlock then UnpackBlock, at every level, on the kinds of data a package carries and on the
// sizes where the encoder changes its mind (raw-run and checksum-word boundaries).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/jc.h"
#include "pseudorandom.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr PackLevel kLevels[] = {PackLevel::Fast, PackLevel::Normal, PackLevel::Max};

// English-like text from a small vocabulary, with line breaks.
Bytes Text(size_t n, uint32_t seed) {
  static const char* words[] = {"the", "installer", "reads", "setup", "package", "and", "writes",
                                "files", "into", "program", "folder", "with", "shortcuts", "registry",
                                "values", "language", "of", "a", "to", "is"};
  std::string s;
  while (s.size() < n) {
    seed = seed * 1103515245u + 12345u;
    s += words[(seed >> 16) % 20];
    s += (seed >> 8) % 11 == 0 ? "\r\n" : " ";
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

// Code-like data: short repeats at varying distances over noise, like machine code.
Bytes Structured(size_t n, uint32_t seed) {
  Bytes out;
  const Bytes noise = Pseudorandom(n, seed);
  size_t k = 0;
  while (out.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 16;
    if (out.size() > 64 && r % 3 != 0) {
      const size_t distance = 1 + r % std::min<size_t>(out.size(), (r & 1) ? 100 : 40000);
      const size_t length = 2 + (r >> 4) % 20;
      for (size_t i = 0; i < length && out.size() < n; ++i) out.push_back(out[out.size() - distance]);
    } else {
      for (size_t i = 0; i < 1 + r % 6 && out.size() < n; ++i) out.push_back(noise[k++ % n]);
    }
  }
  return out;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packs and unpacks `data`, checking the block's promises. Returns the block size.
size_t RoundTrip(const Bytes& data, PackLevel level) {
  Bytes block;
  const bool smaller = PackBlock(data, level, block);
  EXPECT_EQ(smaller, block.size() < data.size());
  EXPECT_LE(block.size(), PackBound(data.size()));
  EXPECT_EQ(BlockUnpackedSize(block), data.size());
  Bytes destination(data.size() + 8, 0xEE);
  UnpackResult result = UnpackResult::BadArguments;
  EXPECT_EQ(UnpackBlock(block, destination, &result), data.size());
  EXPECT_EQ(result, UnpackResult::Ok);
  EXPECT_TRUE(data.empty() || std::memcmp(destination.data(), data.data(), data.size()) == 0);
  for (size_t i = data.size(); i < destination.size(); ++i) EXPECT_EQ(destination[i], 0xEE);
  // The header carries the checksum, so a damaged byte is caught.
  if (data.size() >= 4) {
    uint32_t stored = 0;
    std::memcpy(&stored, block.data() + 6, 4);
    EXPECT_EQ(stored, BlockChecksum(data));
  }
  return block.size();
}

TEST(JcRoundTrip, SmallAndUniformData) {
  for (PackLevel level : kLevels) {
    SCOPED_TRACE(static_cast<int>(level));
    Bytes block;
    EXPECT_FALSE(PackBlock(Bytes{}, level, block));  // nothing to gain on empty data
    RoundTrip(Bytes{}, level);
    RoundTrip(Bytes{0x42}, level);
    RoundTrip(Bytes{0}, level);
    RoundTrip(Bytes{1, 2}, level);
    const size_t zeros = RoundTrip(Bytes(200000, 0), level);
    EXPECT_LT(zeros, 200u);
    const size_t same = RoundTrip(Bytes(70000, 0xC3), level);
    EXPECT_LT(same, 200u);
  }
}

TEST(JcRoundTrip, RandomDataStaysWithinBound) {
  for (PackLevel level : kLevels) {
    SCOPED_TRACE(static_cast<int>(level));
    const Bytes data = Pseudorandom(100000, 1);
    Bytes block;
    EXPECT_FALSE(PackBlock(data, level, block));
    const size_t size = RoundTrip(data, level);
    // Raw runs keep incompressible data close to its own size.
    EXPECT_LT(size, data.size() + data.size() / 200 + 64);
  }
}

TEST(JcRoundTrip, SizesAroundRawRunsAndChecksumWords) {
  for (PackLevel level : kLevels) {
    SCOPED_TRACE(static_cast<int>(level));
    for (size_t n : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 255u, 256u, 257u, 511u, 512u, 513u, 767u, 768u, 769u}) {
      SCOPED_TRACE(n);
      RoundTrip(Pseudorandom(n, static_cast<uint32_t>(n)), level);
      RoundTrip(Text(n, static_cast<uint32_t>(n)), level);
    }
    // Random stretches between compressible ones: raw runs start and stop mid-block.
    Bytes mixed = Text(3000, 1);
    for (size_t n : {255u, 256u, 257u, 700u}) {
      const Bytes r = Pseudorandom(n, static_cast<uint32_t>(n));
      mixed.insert(mixed.end(), r.begin(), r.end());
      mixed.insert(mixed.end(), 50, 0);
    }
    RoundTrip(mixed, level);
  }
}

TEST(JcRoundTrip, TextAndStructuredData) {
  for (PackLevel level : kLevels) {
    SCOPED_TRACE(static_cast<int>(level));
    const Bytes text = Text(60000, 3);
    EXPECT_LT(RoundTrip(text, level), text.size() / 3);
    const Bytes code = Structured(150000, 9);
    EXPECT_LT(RoundTrip(code, level), code.size());
    // Far matches: a block repeated after 300 KB of noise needs wide offsets.
    Bytes far = Pseudorandom(20000, 4);
    const Bytes noise = Pseudorandom(300000, 6);
    far.insert(far.end(), noise.begin(), noise.end());
    far.insert(far.end(), far.begin(), far.begin() + 20000);
    RoundTrip(far, level);
  }
}

TEST(JcRoundTrip, TextUsesSevenBitLiterals) {
  // Random printable characters: hardly any matches, so literals carry them. At 8-bit width they
  // would take about 8.7 bits a byte; the 7-bit width with its flag takes under 8.
  Bytes text = Pseudorandom(8000, 17);
  for (auto& b : text) b = static_cast<uint8_t>(0x20 + b % 95);
  Bytes high = text;
  for (auto& b : high) b = static_cast<uint8_t>(b + 0x70);  // 0x90 .. 0xEE: base 0x90
  for (PackLevel level : kLevels) {
    SCOPED_TRACE(static_cast<int>(level));
    EXPECT_LT(RoundTrip(text, level), text.size() * 33 / 32);
    EXPECT_LT(RoundTrip(high, level), high.size() * 33 / 32);
  }
}

TEST(JcRoundTrip, RealPortableExecutables) {
  const std::string folder = "/usr/lib/i386-linux-gnu/wine/i386-windows/";
  int found = 0;
  for (const char* name : {"acledit.dll", "version.dll", "imagehlp.dll"}) {
    const Bytes data = ReadFile(folder + name);
    if (data.empty()) continue;
    ++found;
    SCOPED_TRACE(name);
    size_t previous = 0;
    for (PackLevel level : kLevels) {
      const size_t size = RoundTrip(data, level);
      EXPECT_LT(size, data.size() * 3 / 4);
      if (level == PackLevel::Max) EXPECT_LE(size, previous);  // Max never loses to Fast
      if (level == PackLevel::Fast) previous = size;
    }
  }
  if (!found) GTEST_SKIP() << "no Wine PE files in " << folder;
}

}  // namespace
