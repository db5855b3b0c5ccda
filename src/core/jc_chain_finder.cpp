// The fast parse: hash chains, lazy by one position.
#include "core/jc_encoder.h"

namespace jc_encoder {
namespace {

// Keeps two indexes of earlier positions: hash chains over 3-byte prefixes, linked through the
// cyclic prev array, and lastPair, which holds the latest position for each Pair index.
struct ChainFinder {
  const uint8_t* data;
  size_t size;
  unsigned hashBits;
  uint32_t mask;
  uint32_t depth;
  std::vector<uint32_t> head, prev, lastPair;

  ChainFinder(std::span<const uint8_t> d, unsigned windowBits, uint32_t chainDepth)
      : data(d.data()), size(d.size()), hashBits(16), depth(chainDepth) {
    // prev is indexed by pos & mask, so the WindowFor size sets both the cyclic array length and
    // the farthest distance the chains search.
    const uint32_t cyclic = WindowFor(size, windowBits);
    mask = cyclic - 1;
    head.assign(size_t{1} << hashBits, kNil);
    prev.assign(cyclic, kNil);
    lastPair.assign(65536, kNil);
  }
  void Insert(uint32_t pos) {
    // Positions with fewer than 3 bytes left are never hashed, the same cut FindAndInsert makes
    // before it inserts.
    if (pos + 3 > size) return;
    uint32_t& h = head[Hash3(data + pos, hashBits)];
    prev[pos & mask] = h;
    h = pos;
    lastPair[Pair(data + pos)] = pos;
  }
  // The cheapest-per-byte match at `pos`, with its bits (length 0 when none pays); then
  // inserts `pos`.
  Match FindAndInsert(uint32_t pos, uint32_t lastOffset, uint32_t& bits, bool& repeat) {
    Match best{0, 0};
    int bestGain = 0;
    repeat = false;
    bits = 0;
    // Matches are capped at kMaxMatch and at the bytes left; with under 2 bytes left nothing can
    // match.
    const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, size - pos));
    if (limit < 2) return best;
    const uint8_t* p = data + pos;
    auto consider = [&](uint32_t length, uint32_t distance, uint32_t cost, bool isRepeat) {
      // A match is worth its length in literal bits minus its cost. Only a strictly larger gain
      // replaces best, so on a tie the earlier candidate stays, and the repeat is tried first.
      const int gain = static_cast<int>(length * kLiteralBits) - static_cast<int>(cost);
      if (gain > bestGain) {
        bestGain = gain;
        best = {length, distance};
        bits = cost;
        repeat = isRepeat;
      }
    };
    // lastOffset <= pos keeps the repeat source inside the data.
    if (lastOffset <= pos) {
      const uint32_t length = MatchLength(p, p - lastOffset, limit);
      if (length >= 2) consider(length, lastOffset, RepeatBits(length), true);
    }
    if (pos + 3 > size) return best;
    uint32_t& pairHead = lastPair[Pair(p)];
    if (pairHead != kNil && pos - pairHead <= 638) {
      const uint32_t distance = pos - pairHead;
      consider(2, distance, MatchBits(distance, 2, kStartOffsetWidth), false);
    }
    // pairHead is updated only after the lookup, so the pair search sees earlier positions only.
    pairHead = pos;
    uint32_t& chainHead = head[Hash3(p, hashBits)];
    uint32_t candidate = chainHead;
    prev[pos & mask] = candidate;
    chainHead = pos;
    // A candidate can only beat best if it matches at byte bestLength, which makes a one-byte
    // pre-check. Capping at limit - 1 keeps that read in range; with no match yet, byte 0 is
    // checked.
    uint32_t bestLength = std::min(best.length, limit - 1);
    for (uint32_t chain = depth; chain && candidate != kNil && pos - candidate <= mask; --chain) {
      const uint8_t* q = data + candidate;
      if (q[bestLength] == p[bestLength]) {
        const uint32_t length = MatchLength(p, q, limit);
        if (length >= 3) {
          const uint32_t distance = pos - candidate;
          consider(length, distance, MatchBits(distance, length, kStartOffsetWidth), false);
          bestLength = std::max(bestLength, std::min(length, limit - 1));
          if (length == limit) break;
        }
      }
      const uint32_t next = prev[candidate & mask];
      // A link that is not older than its candidate comes from a slot that a newer position
      // overwrote after the window wrapped, so the chain ends there.
      if (next == kNil || next >= candidate) break;
      candidate = next;
    }
    return best;
  }
};

}  // namespace

void ParseFast(std::span<const uint8_t> data, std::vector<Token>& tokens) {
  ChainFinder finder(data, 18, 8);
  const uint32_t n = static_cast<uint32_t>(data.size());
  uint32_t lastOffset = 1;
  uint32_t pos = 0;
  bool haveCurrent = false;
  Match current{};
  uint32_t currentBits = 0;
  bool currentRepeat = false;
  uint32_t misses = 0;
  while (pos < n) {
    if (!haveCurrent) {
      current = finder.FindAndInsert(pos, lastOffset, currentBits, currentRepeat);
    }
    haveCurrent = false;
    if (current.length == 0) {
      // In data that finds no matches, search ever more sparsely: such stretches end up in raw
      // runs, and the next match found resets the pace.
      tokens.push_back({1, 0, false});
      ++pos;
      // One byte is skipped for each 64 misses in a row, so the 130th miss skips 2. Skipped
      // positions are never inserted.
      const uint32_t skip = std::min(++misses >> 6, n - pos);
      for (uint32_t k = 0; k < skip; ++k) tokens.push_back({1, 0, false});
      pos += skip;
      continue;
    }
    misses = 0;
    // A match shorter than 32 is weighed against the match one byte later; that search also
    // inserts pos + 1.
    if (current.length < 32 && pos + 1 < n) {
      uint32_t nextBits;
      bool nextRepeat;
      const Match next = finder.FindAndInsert(pos + 1, lastOffset, nextBits, nextRepeat);
      if (next.length) {
        // Cover the same span both ways, the shorter side padded with literals.
        const uint32_t end = std::max(current.length, next.length + 1);
        const uint32_t now = currentBits + kLiteralBits * (end - current.length);
        const uint32_t later = kLiteralBits + nextBits + kLiteralBits * (end - next.length - 1);
        if (later < now) {
          tokens.push_back({1, 0, false});
          ++pos;
          current = next;
          currentBits = nextBits;
          currentRepeat = nextRepeat;
          // The next iteration reuses this match without searching pos again, and it may defer
          // once more to the following byte.
          haveCurrent = true;
          continue;
        }
      }
      tokens.push_back({current.length, current.distance, currentRepeat});
      if (!currentRepeat) lastOffset = current.distance;
      // pos and pos + 1 were inserted by the two searches, so insertion resumes at pos + 2.
      for (uint32_t k = 2; k < current.length; ++k) finder.Insert(pos + k);
      pos += current.length;
      continue;
    }
    tokens.push_back({current.length, current.distance, currentRepeat});
    if (!currentRepeat) lastOffset = current.distance;
    // Inside long runs a few insertions keep the chains useful at a fraction of the time.
    const uint32_t step = current.length > 256 ? 16 : 1;
    // pos was inserted by its own search. With step 16, a 300-byte match inserts pos + 1, pos +
    // 17, and so on up to pos + 289.
    for (uint32_t k = 1; k < current.length; k += step) finder.Insert(pos + k);
    pos += current.length;
  }
}

}  // namespace jc_encoder
