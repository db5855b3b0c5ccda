#pragma once
// The JC encoder's parts, shared by its files: the cost model the parsers price tokens with, the
// token list they hand to the emitter, and the three stages. Used by jc_encode.cpp only.
//
// Fast: hash chains with one step of lazy matching (jc_chain_finder.cpp).
// Normal and Max: a binary-tree match finder feeding a forward shortest-path parse over the real
// bit costs of the format, in windows of 32 KiB positions (jc_tree_finder.cpp).
// The emitter then chooses, over the whole list, where the literal width and the offset width
// change and where single bytes go out as raw 256-byte runs, and writes bits (jc_emit.cpp).
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "core/jc.h"

namespace jc_encoder {

constexpr uint32_t kMaxMatch = 65535;
constexpr uint32_t kNil = 0xFFFFFFFFu;
constexpr uint32_t kInfinite = 0x3FFFFFFFu;
constexpr uint32_t kLiteralBits = 9;  // a literal at width 8, as the parsers price it
constexpr uint32_t kNearBits = 7;     // a zero byte or a byte from 1 to 14 back
constexpr unsigned kStartOffsetWidth = 8;

inline unsigned Log2(uint32_t x) { return 31 - std::countl_zero(x); }
inline uint32_t GammaBits(uint32_t x) { return 2 * Log2(x); }

// Bits of an explicit match, or kInfinite when no token can carry it.
inline uint32_t MatchBits(uint32_t distance, uint32_t length, unsigned offsetWidth) {
  if (distance <= 127 && length <= 5) return 12;
  const uint32_t adjust = JcLengthAdjustment(distance);
  if (length < adjust + 2) return kInfinite;
  return 2 + GammaBits((distance >> offsetWidth) + 3) + offsetWidth + GammaBits(length - adjust);
}
inline uint32_t RepeatBits(uint32_t length) { return 4 + GammaBits(length); }

inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + (std::countr_zero(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The data with, for each byte, the distance (1 to 14) of the nearest equal byte before it, or
// 0: such a byte and a zero byte cost 7 bits as a one-byte copy, whatever the literal width.
struct Input {
  std::span<const uint8_t> bytes;
  std::vector<uint8_t> near;

  explicit Input(std::span<const uint8_t> data) : bytes(data), near(data.size()) {
    size_t last[256];
    std::fill(std::begin(last), std::end(last), ~size_t{0});
    for (size_t pos = 0; pos < data.size(); ++pos) {
      const size_t seen = last[data[pos]];
      near[pos] = seen != ~size_t{0} && pos - seen <= 14 ? static_cast<uint8_t>(pos - seen) : 0;
      last[data[pos]] = pos;
    }
  }
  bool Cheap(size_t pos) const { return bytes[pos] == 0 || near[pos]; }
};

inline uint32_t ByteBits(const Input& in, size_t pos) { return in.Cheap(pos) ? kNearBits : kLiteralBits; }

inline uint32_t Hash3(const uint8_t* p, unsigned bits) {
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
  return (v * 2654435761u) >> (32 - bits);
}
inline uint32_t Pair(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// length 1 with distance 0 is a single byte (literal, zero byte or near copy, chosen later).
struct Token {
  uint32_t length;
  uint32_t distance;
  bool repeat;
  bool raw = false;  // a raw run of 256 bytes
};

struct Match {
  uint32_t length;
  uint32_t distance;
};

inline uint32_t WindowFor(size_t size, unsigned windowBits) {
  uint32_t cyclic = 1u << windowBits;
  while (cyclic > 256 && cyclic / 2 >= size) cyclic /= 2;
  return cyclic;
}

// Fills `tokens` for the whole data.
void ParseFast(std::span<const uint8_t> data, std::vector<Token>& tokens);

struct ParseSettings {
  unsigned windowBits;
  uint32_t cut;
  uint32_t nice;
};

void ParseOptimal(const Input& in, const ParseSettings& settings, unsigned offsetWidth,
                  std::vector<Token>& tokens);

// Writes the block for the tokens (which it may change: raw runs cut tokens into bytes).
void Emit(const Input& in, std::vector<Token>& tokens, std::vector<uint8_t>& block);

}  // namespace jc_encoder
