// Emission: literal widths, offset widths and raw runs chosen over the token list, then bits.
#include "core/jc_encoder.h"

namespace jc_encoder {
namespace {

struct BitWriter {
  std::vector<uint8_t>& out;
  size_t used;
  uint64_t acc = 0;
  unsigned count = 0;

  // Writes after the first `start` bytes of `o`, which is sized ahead and trimmed by Flush.
  BitWriter(std::vector<uint8_t>& o, size_t start) : out(o), used(start) {}
  // 0 <= n <= 32
  void Put(uint32_t value, unsigned n) {
    if (n == 0) return;
    acc = (acc << n) | (n == 32 ? value : value & ((1u << n) - 1));
    count += n;
    if (count >= 32) {
      const uint32_t w = static_cast<uint32_t>(acc >> (count - 32));
      count -= 32;
      if (out.size() - used < 4) out.resize(out.size() * 2 + 64);
      uint8_t* p = out.data() + used;
      p[0] = static_cast<uint8_t>(w);
      p[1] = static_cast<uint8_t>(w >> 8);
      p[2] = static_cast<uint8_t>(w >> 16);
      p[3] = static_cast<uint8_t>(w >> 24);
      used += 4;
    }
  }
  // The value bits after the leading 1, each followed by a continue bit, built at once.
  void Gamma(uint32_t value) {
    const unsigned top = Log2(value);
    uint64_t pattern = 0;
    for (int b = static_cast<int>(top) - 1; b >= 0; --b)
      pattern = pattern << 2 | ((value >> b) & 1) << 1 | (b > 0 ? 1 : 0);
    const unsigned n = 2 * top;
    if (n > 32) Put(static_cast<uint32_t>(pattern >> 32), n - 32);
    Put(static_cast<uint32_t>(pattern), n > 32 ? 32 : n);
  }
  void Flush() {
    if (count) Put(0, 32 - count);
    out.resize(used);
  }
};

constexpr uint32_t kModeChunk = 4096;     // output bytes per literal-width decision
constexpr uint32_t kOffsetSegment = 32768;  // output bytes per offset-width decision
constexpr unsigned kMaxOffsetWidth = 24;
constexpr int kWidth8 = 256;  // literal mode 8-bit; 0..255 are 7-bit modes by base
constexpr uint64_t kNever = uint64_t{1} << 62;  // a state that cannot be reached

inline uint32_t OffsetWidthTokenBits(unsigned width) { return 12 + (width < 16 ? 4 : width < 32 ? 5 : 6); }

// Literal mode for each chunk that holds literals: a shortest path over 257 states, where a
// 7-bit mode saves a bit per literal and a change costs its token.
struct ChunkLiterals {
  uint32_t count = 0;
  uint32_t distinct = 0;
  bool present[256] = {};
};

std::vector<int> ChooseLiteralModes(const std::vector<ChunkLiterals>& chunkBytes) {
  const size_t chunks = chunkBytes.size();
  std::vector<int> modes(chunks, kWidth8);
  std::vector<uint8_t> fromBest;  // per chunk and state: 1 when entered from the best state
  fromBest.resize(chunks * 257);
  std::vector<uint64_t> costs(257, 0), next(257);
  bool first = true;
  std::vector<int> bestAt(chunks, kWidth8);
  for (size_t c = 0; c < chunks; ++c) {
    const ChunkLiterals& literals = chunkBytes[c];
    if (literals.count == 0) continue;
    uint64_t best = kNever;
    int bestState = kWidth8;
    for (int s = 0; s <= 256; ++s)
      if (costs[s] < best) best = costs[s], bestState = s;
    const uint32_t lits = literals.count;
    bestAt[c] = bestState;
    if (literals.distinct > 128) {
      // More than 128 distinct values: only the 8-bit width can carry this chunk.
      std::fill(next.begin(), next.end() - 1, kNever);
      const uint64_t stay = first ? kNever : costs[kWidth8];
      fromBest[c * 257 + kWidth8] = best + 10 < stay;
      next[kWidth8] = std::min(stay, best + 10) + uint64_t{9} * lits;
      costs.swap(next);
      first = false;
      continue;
    }
    // Base b is feasible when every literal lies in b .. b+127 (mod 256), that is when none of
    // the 128 values below b is present.
    int prefix[513] = {0};
    for (int v = 0; v < 512; ++v) prefix[v + 1] = prefix[v] + (literals.present[v & 255] ? 1 : 0);
    for (int s = 0; s <= 256; ++s) {
      uint64_t own;
      uint64_t change;
      if (s == kWidth8) {
        own = uint64_t{9} * lits;
        change = 10;
      } else {
        const int below = prefix[s + 256] - prefix[s + 128];  // values s-128 .. s-1
        if (below) {
          next[s] = kNever;
          fromBest[c * 257 + s] = 1;
          continue;
        }
        own = uint64_t{8} * lits;
        change = 18;
      }
      const uint64_t stay = first ? kNever : costs[s];
      const uint64_t enter = best + change;
      if (stay <= enter) {
        next[s] = stay + own;
        fromBest[c * 257 + s] = 0;
      } else {
        next[s] = enter + own;
        fromBest[c * 257 + s] = 1;
      }
    }
    bestAt[c] = bestState;
    costs.swap(next);
    first = false;
  }
  if (first) return modes;
  int state = static_cast<int>(std::min_element(costs.begin(), costs.end()) - costs.begin());
  for (size_t c = chunks; c-- > 0;) {
    if (chunkBytes[c].count == 0) continue;
    modes[c] = state;
    if (fromBest[c * 257 + state]) state = bestAt[c];
  }
  return modes;
}

// Offset width per segment that holds long matches, the same way.
std::vector<unsigned> ChooseOffsetWidths(const std::vector<std::vector<uint32_t>>& segmentDistances) {
  const size_t segments = segmentDistances.size();
  constexpr unsigned kStates = kMaxOffsetWidth + 1;
  std::vector<unsigned> widths(segments, kStartOffsetWidth);
  std::vector<uint8_t> fromBest(segments * kStates);
  std::vector<unsigned> bestAt(segments, kStartOffsetWidth);
  std::vector<uint64_t> costs(kStates, kNever), next(kStates);
  costs[kStartOffsetWidth] = 0;
  bool any = false;
  for (size_t s = 0; s < segments; ++s) {
    const auto& distances = segmentDistances[s];
    if (distances.empty()) continue;
    any = true;
    uint64_t best = kNever;
    unsigned bestState = 0;
    for (unsigned w = 0; w < kStates; ++w)
      if (costs[w] < best) best = costs[w], bestState = w;
    // Distances by their top bit; each bucket is priced at a typical member, 1.5 x its top bit.
    uint32_t byTopBit[32] = {};
    for (uint32_t d : distances) ++byTopBit[Log2(d)];
    for (unsigned w = 0; w < kStates; ++w) {
      uint64_t own = 0;
      for (unsigned b = 0; b < 32; ++b) {
        if (!byTopBit[b]) continue;
        const uint32_t typical = (uint32_t{3} << b) >> 1 | (uint32_t{1} << b);
        own += uint64_t{byTopBit[b]} * (GammaBits((typical >> w) + 3) + w);
      }
      const uint64_t stay = costs[w];
      const uint64_t enter = best + OffsetWidthTokenBits(w);
      fromBest[s * kStates + w] = enter < stay;
      next[w] = std::min(stay, enter) + own;
    }
    bestAt[s] = bestState;
    costs.swap(next);
  }
  if (!any) return widths;
  unsigned state = static_cast<unsigned>(std::min_element(costs.begin(), costs.end()) - costs.begin());
  for (size_t s = segments; s-- > 0;) {
    if (segmentDistances[s].empty()) continue;
    widths[s] = state;
    if (fromBest[s * kStates + state]) state = bestAt[s];
  }
  return widths;
}

inline bool IsLongMatch(const Token& t) {
  return t.length >= 2 && !t.raw && !t.repeat && !(t.distance <= 127 && t.length <= 5);
}

inline bool IsLiteral(const Input& in, size_t pos, const Token& t) {
  return t.length == 1 && !t.raw && !in.Cheap(pos);
}

std::vector<int> LiteralModes(const Input& in, const std::vector<Token>& tokens) {
  std::vector<ChunkLiterals> chunkLiterals(in.bytes.size() / kModeChunk + 1);
  size_t pos = 0;
  for (const Token& t : tokens) {
    if (IsLiteral(in, pos, t)) {
      ChunkLiterals& chunk = chunkLiterals[pos / kModeChunk];
      ++chunk.count;
      bool& seen = chunk.present[in.bytes[pos]];
      chunk.distinct += seen ? 0 : 1;
      seen = true;
    }
    pos += t.length;
  }
  return ChooseLiteralModes(chunkLiterals);
}

// Where raw runs pay. Runs can only pay inside 256 bytes that the tokens spend over 2049 bits
// on; around such stretches a shortest path over byte positions decides: from a token's start
// the token itself, from any position a single byte or a raw run of 256 bytes (cheaper when it
// follows another run). Tokens that a run cuts become single bytes.
// Returns false, leaving `tokens` as they were, when no stretch costs enough.
bool PlaceRawRuns(const Input& in, std::vector<Token>& tokens, const std::vector<int>& modes) {
  constexpr size_t kSpan = size_t{1} << 16;  // longest path solved at once
  constexpr uint32_t kRunBits = 2049;
  auto tokenBits = [&](size_t pos, const Token& t) -> uint32_t {
    if (t.length == 1) {
      if (!IsLiteral(in, pos, t)) return kNearBits;
      return modes[pos / kModeChunk] == kWidth8 ? kLiteralBits : kLiteralBits - 1;
    }
    if (t.repeat) return RepeatBits(t.length);
    return MatchBits(t.distance, t.length, 9);
  };

  // Byte ranges worth solving, in order and merged. A token's bits are charged to its first
  // byte, which never understates what a run could replace.
  struct Range {
    size_t begin, end;
  };
  std::vector<Range> ranges;
  {
    uint32_t sum = 0;
    size_t left = 0, leftPos = 0;
    for (size_t k = 0, p = 0; k < tokens.size(); p += tokens[k++].length) {
      sum += tokenBits(p, tokens[k]);
      while (leftPos + 256 <= p) {
        sum -= tokenBits(leftPos, tokens[left]);
        leftPos += tokens[left++].length;
      }
      if (sum > kRunBits) {
        const size_t begin = leftPos > 256 ? leftPos - 256 : 0;
        const size_t end = p + tokens[k].length + 256;
        if (!ranges.empty() && begin <= ranges.back().end)
          ranges.back().end = std::max(ranges.back().end, end);
        else
          ranges.push_back({begin, end});
      }
    }
  }
  if (ranges.empty()) return false;

  std::vector<Token> out;
  out.reserve(tokens.size());
  // Per node: cost after a non-raw step [0] or after a raw run [1], and how it was reached.
  enum : uint8_t { kByToken, kByByte, kByRaw };
  std::vector<uint32_t> cost[2];
  std::vector<uint8_t> how[2], fromRaw[2];
  std::vector<int32_t> tokenAt;
  std::vector<Token> reversed;
  // Solves tokens [t, tEnd), which start at byte `start` and end at byte `end`.
  auto solve = [&](size_t t, size_t tEnd, size_t start, size_t end) {
    const size_t nodes = end - start + 1;
    for (int k = 0; k < 2; ++k) {
      cost[k].assign(nodes, kInfinite);
      how[k].assign(nodes, 0);
      fromRaw[k].assign(nodes, 0);
    }
    tokenAt.assign(nodes, -1);
    for (size_t k = t, p = 0; k < tEnd; p += tokens[k++].length) tokenAt[p] = static_cast<int32_t>(k);
    cost[0][0] = 0;
    for (size_t p = 0; p + 1 < nodes; ++p) {
      const uint32_t byteBits = tokenBits(start + p, Token{1, 0, false});
      for (int k = 0; k < 2; ++k) {
        const uint32_t c = cost[k][p];
        if (c >= kInfinite) continue;
        auto relax = [&](size_t q, int state, uint32_t bits, uint8_t by) {
          if (c + bits < cost[state][q]) {
            cost[state][q] = c + bits;
            how[state][q] = by;
            fromRaw[state][q] = static_cast<uint8_t>(k);
          }
        };
        if (tokenAt[p] >= 0) {
          const Token& token = tokens[tokenAt[p]];
          relax(p + token.length, 0, tokenBits(start + p, token), kByToken);
        }
        relax(p + 1, 0, byteBits, kByByte);
        if (p + 256 < nodes) relax(p + 256, 1, k ? kRunBits : kRunBits + 8, kByRaw);
      }
    }
    reversed.clear();
    size_t p = nodes - 1;
    int state = cost[1][p] < cost[0][p] ? 1 : 0;
    while (p > 0) {
      const uint8_t by = how[state][p];
      const int previous = fromRaw[state][p];
      if (by == kByRaw) {
        reversed.push_back(Token{256, 0, false, true});
        p -= 256;
      } else if (by == kByByte) {
        reversed.push_back(Token{1, 0, false});
        p -= 1;
      } else {
        // The token that ends here starts at the latest token start before p.
        size_t q = p - 1;
        while (tokenAt[q] < 0 || q + tokens[tokenAt[q]].length != p) --q;
        reversed.push_back(tokens[tokenAt[q]]);
        p = q;
      }
      state = previous;
    }
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
  };

  size_t t = 0, pos = 0;
  for (const Range& range : ranges) {
    // Tokens before the range pass through; the range then grows to whole tokens.
    while (t < tokens.size() && pos + tokens[t].length <= range.begin) {
      out.push_back(tokens[t]);
      pos += tokens[t++].length;
    }
    while (t < tokens.size() && pos < range.end) {
      size_t tEnd = t, end = pos;
      while (tEnd < tokens.size() && end < range.end && end - pos < kSpan) end += tokens[tEnd++].length;
      solve(t, tEnd, pos, end);
      t = tEnd;
      pos = end;
    }
  }
  out.insert(out.end(), tokens.begin() + t, tokens.end());
  tokens.swap(out);
  return true;
}

// Repeat matches whose earlier match became bytes now point elsewhere: give them their
// distance back explicitly, or make them bytes when no token carries that length so far.
void RepairRepeats(std::vector<Token>& tokens) {
  uint32_t lastOffset = 1;
  bool needBytes = false;
  for (Token& t : tokens) {
    if (t.raw || t.length == 1 || (t.repeat && t.distance == lastOffset)) continue;
    if (MatchBits(t.distance, t.length, 9) < kInfinite) {
      t.repeat = false;
      lastOffset = t.distance;
    } else {
      t.raw = false;
      t.repeat = true;
      t.distance = 0;  // marks a token to be spelled out below
      needBytes = true;
    }
  }
  if (!needBytes) return;
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (const Token& t : tokens) {
    if (t.repeat && t.distance == 0)
      out.insert(out.end(), t.length, Token{1, 0, false});
    else
      out.push_back(t);
  }
  tokens.swap(out);
}

}  // namespace

void Emit(const Input& in, std::vector<Token>& tokens, std::vector<uint8_t>& block) {
  const std::span<const uint8_t> bytes = in.bytes;
  const uint8_t* data = bytes.data();
  const size_t n = bytes.size();
  const size_t segments = n / kOffsetSegment + 1;

  std::vector<int> modes = LiteralModes(in, tokens);
  if (PlaceRawRuns(in, tokens, modes)) {
    RepairRepeats(tokens);
    modes = LiteralModes(in, tokens);
  }
  std::vector<std::vector<uint32_t>> segmentDistances(segments);
  size_t pos = 0;
  for (const Token& t : tokens) {
    if (IsLongMatch(t)) segmentDistances[pos / kOffsetSegment].push_back(t.distance);
    pos += t.length;
  }
  const std::vector<unsigned> widths = ChooseOffsetWidths(segmentDistances);

  block.assign(PackBound(n), 0);
  block[0] = 'J';
  block[1] = 'C';
  const uint32_t size32 = static_cast<uint32_t>(n);
  const uint32_t checksum = BlockChecksum(bytes);
  for (int k = 0; k < 4; ++k) {
    block[2 + k] = static_cast<uint8_t>(size32 >> (8 * k));
    block[6 + k] = static_cast<uint8_t>(checksum >> (8 * k));
  }
  BitWriter w(block, kJcHeaderSize);
  int mode = -1;
  unsigned offsetWidth = kStartOffsetWidth;
  pos = 0;
  for (size_t t = 0; t < tokens.size();) {
    const Token& token = tokens[t];
    if (token.raw) {
      w.Put(0b0010000, 7);
      w.Put(1, 1);
      for (;;) {
        for (size_t k = 0; k < 256; ++k) w.Put(data[pos + k], 8);
        pos += 256;
        ++t;
        const bool more = t < tokens.size() && tokens[t].raw;
        w.Put(more ? 1 : 0, 1);
        if (!more) break;
      }
      continue;
    }
    if (token.length == 1) {
      const uint8_t b = data[pos];
      const uint32_t near = in.near[pos];
      if (b == 0) {
        w.Put(0b0010001, 7);
      } else if (near) {
        w.Put(0b0010000 | (near + 1), 7);
      } else {
        const int want = modes[pos / kModeChunk];
        if (want != mode) {
          w.Put(0b0010000, 7);
          w.Put(0, 1);
          if (want == kWidth8) {
            w.Put(1, 1);
          } else {
            w.Put(0, 1);
            w.Put(static_cast<uint32_t>(want), 8);
          }
          mode = want;
        }
        if (mode == kWidth8)
          w.Put(1u << 8 | b, 9);
        else
          w.Put(1u << 7 | ((b - mode) & 0x7F), 8);
      }
    } else if (token.repeat) {
      w.Put(0b01, 2);
      w.Gamma(2);
      w.Gamma(token.length);
    } else if (!IsLongMatch(token)) {
      w.Put(0b000, 3);
      w.Put(token.distance, 7);
      w.Put(token.length - 2, 2);
    } else {
      const unsigned want = widths[pos / kOffsetSegment];
      if (want != offsetWidth) {
        const unsigned n2 = want < 16 ? 1 : want < 32 ? 2 : 3;
        w.Put(0, 10);
        w.Put(n2, 2);
        w.Put(want, n2 + 3);
        offsetWidth = want;
      }
      w.Put(0b01, 2);
      w.Gamma((token.distance >> offsetWidth) + 3);
      w.Put(token.distance & ((uint32_t{1} << offsetWidth) - 1), offsetWidth);
      w.Gamma(token.length - JcLengthAdjustment(token.distance));
    }
    pos += token.length;
    ++t;
  }
  w.Put(0, 12);  // end marker
  w.Flush();
}

}  // namespace jc_encoder
