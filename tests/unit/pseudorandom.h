#pragma once
// Reproducible bytes without structure, for the JC tests: the same seed gives the same bytes on
// every platform.
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Pseudorandom(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}
