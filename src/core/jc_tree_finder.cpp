// The parse of the normal and max levels: binary trees and a shortest-path parse.
#include "core/jc_encoder.h"

namespace jc_encoder {
namespace {

// Finds matches with binary trees keyed by a 3-byte hash over a cyclic window, and feeds them to a
// shortest-path parse that prices each token in bits and keeps the cheapest way to reach each
// position. ParseOptimal works in windows of 32 KiB positions: from each reached position it
// relaxes a single byte, repeats of the carried offset and the listed match lengths, then walks
// back from the window's end to emit tokens. Search both inserts and searches, so every position
// with 3 bytes left must pass through it in order. The offset on the chosen path carries into the
// next window.
struct TreeFinder {
  const uint8_t* data;
  size_t size;
  unsigned hashBits;
  uint32_t mask;
  uint32_t cut;
  uint32_t nice;
  std::vector<uint32_t> head, son, lastPair;

  TreeFinder(std::span<const uint8_t> d, unsigned windowBits, uint32_t cutValue, uint32_t niceLength)
      : data(d.data()), size(d.size()), cut(cutValue), nice(niceLength) {
    const uint32_t cyclic = WindowFor(size, windowBits);
    mask = cyclic - 1;
    // For example, windowBits 20 and 1000 bytes: WindowFor gives 1024, so mask is 1023, hashBits
    // is max(12, 10) = 12, head has 4096 entries and son 2048.
    hashBits = std::min(20u, std::max(12u, Log2(cyclic)));
    head.assign(size_t{1} << hashBits, kNil);
    son.assign(size_t{2} * cyclic, kNil);
    lastPair.assign(65536, kNil);
  }

  // Inserts `pos` and, unless `out` is null, lists matches of growing length (and growing
  // distance) into `out`. Returns the number listed. Needs pos + 3 <= size.
  uint32_t Search(uint32_t pos, Match* out) {
    const uint8_t* p = data + pos;
    uint32_t count = 0;
    uint32_t bestLength = 1;
    uint32_t& pairHead = lastPair[Pair(p)];
    // Two-byte matches come from the last position with the same pair, only within 638 bytes,
    // since the trees are keyed by three bytes.
    if (out && pairHead != kNil && pos - pairHead <= 638) {
      out[count++] = {2, pos - pairHead};
      bestLength = 2;
    }
    pairHead = pos;
    uint32_t& h = head[Hash3(p, hashBits)];
    uint32_t candidate = h;
    h = pos;
    const uint32_t avail = static_cast<uint32_t>(std::min<size_t>(nice, size - pos));
    // ptr0 and ptr1 are the open links where the next larger and the next smaller node get hung
    // below pos; len0 and len1 are prefix lengths already known equal on each side, so a
    // comparison can start at their minimum.
    uint32_t* ptr0 = &son[2 * (pos & mask) + 1];
    uint32_t* ptr1 = &son[2 * (pos & mask)];
    uint32_t len0 = 0, len1 = 0;
    for (uint32_t left = cut;; --left) {
      // Both open links are closed so no out-of-window or unvisited node stays linked below pos.
      if (candidate == kNil || pos - candidate > mask || left == 0) {
        *ptr0 = *ptr1 = kNil;
        return count;
      }
      uint32_t* pair = &son[2 * (candidate & mask)];
      const uint8_t* q = data + candidate;
      uint32_t length = std::min(len0, len1);
      if (q[length] == p[length]) {
        length += MatchLength(p + length + 1, q + length + 1, avail - length - 1) + 1;
        if (out && length > bestLength) {
          bestLength = length;
          out[count++] = {length, pos - candidate};
        }
        // The candidate matches as far as is ever compared, so pos takes over its two subtrees and
        // the older position leaves the tree.
        if (length == avail) {
          *ptr1 = pair[0];
          *ptr0 = pair[1];
          return count;
        }
      }
      if (q[length] < p[length]) {
        *ptr1 = candidate;
        ptr1 = pair + 1;
        candidate = *ptr1;
        len1 = length;
      } else {
        *ptr0 = candidate;
        ptr0 = pair;
        candidate = *ptr0;
        len0 = length;
      }
    }
  }
};

}  // namespace

void ParseOptimal(const Input& in, const ParseSettings& settings, unsigned offsetWidth,
                  std::vector<Token>& tokens) {
  const uint8_t* data = in.bytes.data();
  const uint32_t n = static_cast<uint32_t>(in.bytes.size());
  TreeFinder finder(in.bytes, settings.windowBits, settings.cut, settings.nice);
  constexpr uint32_t kWindow = 1u << 15;
  constexpr uint32_t kRepeatFlag = 0x80000000u;
  // A token starting just before the window's end can reach kMaxMatch positions further.
  const size_t nodes = size_t{kWindow} + kMaxMatch + 2;
  std::vector<uint32_t> cost(nodes, kInfinite), fromLength(nodes), fromDistance(nodes), rep(nodes);
  // Listed lengths grow strictly from 2 and stop at nice, so fewer than nice entries come back.
  std::vector<Match> matches(settings.nice + 8);
  std::vector<Token> reversed;

  uint32_t lastOffset = 1;
  uint32_t start = 0;
  while (start < n) {
    uint32_t end = std::min(n, start + kWindow);
    uint32_t reached = 0;
    cost[0] = 0;
    // rep[j] is the offset a repeat at j reuses: the distance of the last match on the cheapest
    // path to j.
    rep[0] = lastOffset;
    // `reached` records the highest node touched, so only those costs need resetting after the
    // window.
    auto relax = [&](uint32_t j, uint32_t bits, uint32_t length, uint32_t distance, uint32_t r) {
      if (bits < cost[j]) {
        cost[j] = bits;
        fromLength[j] = length;
        fromDistance[j] = distance;
        rep[j] = r;
      }
      reached = std::max(reached, j);
    };
    uint32_t j = 0;
    while (start + j < end) {
      const uint32_t i = start + j;
      const uint32_t c = cost[j];
      const uint32_t r = rep[j];
      const uint32_t limit = std::min(kMaxMatch, n - i);
      relax(j + 1, c + ByteBits(in, i), 1, 0, r);

      Match forced{0, 0};
      bool forcedRepeat = false;
      // r <= i keeps the repeat source inside the data; with the starting offset 1, position 0 has
      // none.
      if (r <= i && limit >= 2) {
        const uint32_t length = MatchLength(data + i, data + i - r, limit);
        if (length >= settings.nice) {
          forced = {length, r};
          forcedRepeat = true;
        } else {
          // For example, a repeat of length 2 costs 4 + 2 * Log2(2) = 6 bits against 18 for two
          // literals.
          for (uint32_t l = 2; l <= length; ++l)
            relax(j + l, c + RepeatBits(l), l | kRepeatFlag, r, r);
        }
      }
      if (i + 3 <= n) {
        const uint32_t count = finder.Search(i, matches.data());
        // Lengths up to the previous match's length were priced at its nearer distance, so each
        // match only adds longer ones.
        uint32_t shorter = 1;
        for (uint32_t m = 0; m < count; ++m) {
          const Match match = matches[m];
          // The finder stops at nice, so such a match is extended here to its real length, up to
          // limit, and later entries are ignored.
          if (match.length >= settings.nice) {
            const uint32_t length = match.length +
                MatchLength(data + i + match.length, data + i + match.length - match.distance,
                            limit - match.length);
            if (length > forced.length) {
              forced = {length, match.distance};
              forcedRepeat = false;
            }
            break;
          }
          for (uint32_t l = shorter + 1; l <= match.length; ++l) {
            const uint32_t bits = MatchBits(match.distance, l, offsetWidth);
            if (bits < kInfinite) relax(j + l, c + bits, l, match.distance, match.distance);
          }
          shorter = match.length;
        }
      }
      if (forced.length) {
        // A long match is taken as found: the positions it covers are only inserted.
        const uint32_t bits = forcedRepeat ? RepeatBits(forced.length)
                                           : MatchBits(forced.distance, forced.length, offsetWidth);
        relax(j + forced.length, c + bits, forced.length | (forcedRepeat ? kRepeatFlag : 0),
              forced.distance, forced.distance);
        for (uint32_t k = 1; k < forced.length; ++k)
          if (i + k + 3 <= n) finder.Search(i + k, nullptr);
        j += forced.length;
        // A long match may run past the window's end; the window then ends with it, so the walk
        // back starts at a reached node.
        end = std::max(end, start + j);
        continue;
      }
      ++j;
    }
    const uint32_t last = end - start;
    reversed.clear();
    // Lengths stay below 65536, so the top bit of fromLength is free to mark repeats.
    for (uint32_t k = last; k > 0;) {
      const uint32_t length = fromLength[k] & ~kRepeatFlag;
      reversed.push_back({length, fromDistance[k], (fromLength[k] & kRepeatFlag) != 0});
      k -= length;
    }
    tokens.insert(tokens.end(), reversed.rbegin(), reversed.rend());
    lastOffset = rep[last];
    for (uint32_t k = 0; k <= reached; ++k) cost[k] = kInfinite;
    start = end;
  }
}

}  // namespace jc_encoder
