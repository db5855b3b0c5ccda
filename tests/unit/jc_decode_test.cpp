// The JC decoder on hand-made bitstreams: every token kind, the rules that are easy to get
// wrong (length adjustments at their thresholds, what changes the last offset, overlapping
// copies, raw runs, literal base wrap, the checksum tail) and every failure it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/jc.h"
#include "jc_bit_writer.h"
#include "pseudorandom.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Fill value for the spare bytes after the unpacked size; any decoder write past the end changes
// one of them and clears guardIntact.
constexpr uint8_t kGuard = 0xEE;

// What one call to Decode saw: the returned byte count, the reported outcome, the visible output
// and whether the spare bytes survived.
struct Decoded {
  uint32_t written = 0;
  UnpackResult result = UnpackResult::Ok;
  Bytes out;           // the first unpacked-size bytes of the destination
  bool guardIntact = true;  // nothing written past the unpacked size
};

// Sizes the destination from the block's own header, plus `extra` spare bytes (8 by default) set
// to kGuard, so the decoder has room beyond the unpacked size and any use of it shows. When
// BlockUnpackedSize rejects the header, the size is 0 and the destination holds only the spare
// bytes.
Decoded Decode(const Bytes& block, size_t extra = 8) {
  const uint32_t size = BlockUnpackedSize(block);
  Bytes destination(size + extra, kGuard);
  Decoded d;
  d.result = UnpackResult::Ok;
  d.written = UnpackBlock(block, destination, &d.result);
  d.out.assign(destination.begin(), destination.begin() + size);
  // Every spare byte is compared, and the &= keeps a later intact byte from hiding an earlier
  // changed one.
  for (size_t i = size; i < destination.size(); ++i) d.guardIntact &= destination[i] == kGuard;
  return d;
}

// The string's bytes, without a terminating zero.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// What a copy writes: byte by byte from `distance` back, so short distances repeat.
void ReferenceCopy(Bytes& out, uint32_t distance, uint32_t length) {
  // The source index is taken anew after each push, so when distance is shorter than length the
  // copy reads bytes it has just written: "ab" with distance 2 and length 3 becomes "ababa". The
  // distance must lie between 1 and the current size.
  for (uint32_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
}

// The decoded size comes from the block header, so the caller must build the block with
// expected.size() as its unpacked size.
void ExpectDecodes(const Bytes& block, const Bytes& expected) {
  const Decoded d = Decode(block);
  EXPECT_EQ(d.result, UnpackResult::Ok);
  EXPECT_EQ(d.written, expected.size());
  EXPECT_EQ(d.out, expected);
  EXPECT_TRUE(d.guardIntact);
}

TEST(JcDecode, LiteralsAtWidth8AndWidth7WithBase) {
  JcStream s;
  s.Width8().Literal('H').Literal('i').Literal(0xFF);
  s.Width7(0x80).Literal(0x05, 7).Literal(0x7F, 7);  // 0x85, 0xFF
  s.Width7(0xF0).Literal(0x20, 7);                   // 0xF0 + 0x20 wraps to 0x10
  s.Width7(0x00).Literal('a', 7);
  s.Width8().Literal(0x80);                          // width 8 resets the base to 0
  s.End();
  // 8 bytes: three at width 8, two at base 0x80, one at base 0xF0, one at base 0 and one at width
  // 8 again.
  ExpectDecodes(s.Block(8), Bytes{'H', 'i', 0xFF, 0x85, 0xFF, 0x10, 'a', 0x80});
}

TEST(JcDecode, ZeroByteAndOneByteCopies) {
  JcStream s;
  s.Width8();
  Bytes expected;
  for (int i = 1; i <= 14; ++i) {
    // Fourteen literals come first, so every distance from 1 to 14 below has a byte to copy.
    s.Literal(i);
    expected.push_back(static_cast<uint8_t>(i));
  }
  // Zero and Near share the 001 prefix and a 4-bit code. Code 1 is the zero byte and codes 2 to 15
  // carry distances 1 to 14 as distance + 1, which is why the loop stops at 14. Code 0 leads to
  // the width and raw-run tokens.
  s.Zero();
  expected.push_back(0);
  for (uint32_t distance = 1; distance <= 14; ++distance) {
    // Each one-byte copy grows the output, so the distances count back from a moving end, just as
    // ReferenceCopy does on expected.
    s.Near(distance);
    ReferenceCopy(expected, distance, 1);
  }
  s.End();
  ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
}

TEST(JcDecode, ShortMatchesOfEveryLengthAndDistance) {
  const Bytes prefix = Pseudorandom(256, 4);
  JcStream s;
  // A 256-byte raw run needs no width token and gives enough history for the largest 7-bit
  // distance, 127.
  s.Raw(prefix);
  Bytes expected = prefix;
  for (uint32_t distance : {1u, 3u, 64u, 127u}) {
    // Short stores length - 2 in 2 bits, so 2 to 5 are all of its lengths.
    for (uint32_t length = 2; length <= 5; ++length) {
      s.Short(distance, length);
      ReferenceCopy(expected, distance, length);
    }
  }
  s.End();
  ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
}

// A long match with gamma length 2 copies 2 + the adjustment for its distance.
TEST(JcDecode, LongMatchLengthAdjustmentThresholds) {
  // 257 runs of 256 bytes. Raw writes only whole runs, and 65792 bytes of history cover the
  // largest distance here, 65537.
  const Bytes prefix = Pseudorandom(257 * 256, 7);
  struct Case {
    uint32_t distance;
    unsigned width;
    uint32_t length;
  } cases[] = {
      {1, 8, 6},         {100, 8, 6},       {127, 8, 6},       {128, 8, 2},       {638, 8, 2},
      {639, 8, 3},       {14334, 8, 3},     {14335, 8, 4},     {65535, 8, 4},     {65536, 8, 5},
      {65536, 16, 5},    {65537, 4, 5},     {127, 0, 6},       {128, 0, 2},       {300, 31, 2},
  };
  // The length column is 2 plus the adjustment for the distance's band: up to 127 adds 4, 128 to
  // 638 adds 0, 639 to 14334 adds 1, 14335 to 65535 adds 2, and 65536 or more adds 3. The rows at
  // widths 0, 4, 16 and 31 show that the band follows the distance, not the offset width.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " width " << c.width);
    JcStream s;
    s.Raw(prefix);
    // Width 8 is the initial width and needs no token. Any other width is announced with n chosen
    // so that it fits in n + 3 bits: below 16 in 4 bits, below 32 in 5, otherwise in 6.
    if (c.width != 8) s.OffsetWidth(c.width < 16 ? 1 : c.width < 32 ? 2 : 3, c.width);
    // LongAt splits the distance into g = (distance >> width) + 3 and its low width bits; 14335 at
    // width 8 gives g = 55 + 3 = 58 and low bits 255.
    s.LongAt(c.distance, c.width, 2).End();
    Bytes expected = prefix;
    ReferenceCopy(expected, c.distance, c.length);
    ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
  }
}

TEST(JcDecode, LongMatchGammaLengthAddsToAdjustment) {
  const Bytes prefix = Pseudorandom(1024, 3);
  for (uint32_t gamma : {3u, 4u, 7u, 8u, 255u, 1000u}) {
    JcStream s;
    s.Raw(prefix).LongAt(700, 8, gamma).End();
    Bytes expected = prefix;
    // Distance 700 lies in the 639 to 14334 band, so each gamma length gains 1: gamma 1000 copies
    // 1001 bytes.
    ReferenceCopy(expected, 700, gamma + 1);
    ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
  }
}

TEST(JcDecode, OverlappingCopiesRepeatTheRecentBytes) {
  // Distance 1 after 'A': ten more 'A's (long match, gamma 6 + 4).
  {
    JcStream s;
    s.Width8().Literal(0x41).LongAt(1, 8, 6).End();
    ExpectDecodes(s.Block(11), Bytes(11, 0x41));
  }
  // Every short period, long enough for the wide copy and also ending right at the output end.
  for (uint32_t distance = 1; distance <= 17; ++distance) {
    // With tail 0 the copy's last byte is the last byte of the output; tails of 3 and 40 put
    // literals after it.
    for (uint32_t tail : {0u, 3u, 40u}) {
      SCOPED_TRACE(testing::Message() << "distance " << distance << " tail " << tail);
      JcStream s;
      s.Width8();
      Bytes expected;
      for (uint32_t i = 0; i < distance; ++i) {
        s.Literal(0x30 + i);
        expected.push_back(static_cast<uint8_t>(0x30 + i));
      }
      s.LongAt(distance, 8, 50);
      // Every distance up to 17 is in the band that adds 4, so gamma 50 copies 54 bytes of the
      // period.
      ReferenceCopy(expected, distance, 50 + 4);
      for (uint32_t i = 0; i < tail; ++i) {
        s.Literal(0x7A);
        expected.push_back(0x7A);
      }
      s.End();
      ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
    }
  }
}

TEST(JcDecode, InitialLastOffsetIsOneAndOffsetWidthIsEight) {
  JcStream s;
  // Repeat match before any match: distance 1.
  s.Width8().Literal('x').Repeat(3);
  // g = 4 with 8 low bits 0x04: distance (1 << 8) | 4 = 260 needs 260 bytes of output first.
  s.End();
  // Before any match the last offset is 1, so Repeat(3) after the single 'x' adds three more.
  ExpectDecodes(s.Block(4), Text("xxxx"));

  const Bytes prefix = Pseudorandom(512, 11);
  JcStream t;
  t.Raw(prefix).Long(4, 0x04, 8, 2).End();
  Bytes expected = prefix;
  // Distance 260 lies in the 128 to 638 band, which adds nothing, so gamma 2 copies exactly 2
  // bytes; the 512-byte prefix supplies the history.
  ReferenceCopy(expected, 260, 2);
  ExpectDecodes(t.Block(static_cast<uint32_t>(expected.size())), expected);
}

TEST(JcDecode, RepeatMatchKeepsLastOffsetAndHasNoAdjustment) {
  JcStream s;
  s.Width8().Literal('a').Literal('b').Literal('c').Literal('d').Literal('e');
  Bytes expected = Text("abcde");
  s.Short(3, 2);
  // The short match at distance 3 sets the last offset that the repeats use.
  ReferenceCopy(expected, 3, 2);
  s.Repeat(4);
  // Distance 3 would add 4 to a long match, but a repeat copies exactly its gamma length of 4.
  ReferenceCopy(expected, 3, 4);
  s.Repeat(2);  // still distance 3
  ReferenceCopy(expected, 3, 2);
  s.End();
  ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);

  // After a long match at a far distance, a repeat copies exactly its gamma length.
  const Bytes prefix = Pseudorandom(70000 / 256 * 256, 5);
  JcStream t;
  // 70000 / 256 * 256 is 69888 bytes of whole raw runs, which reach back past 65536. The long
  // match copies 2 + 3 = 5 bytes and sets the last offset to 65536.
  t.Raw(prefix).LongAt(65536, 8, 2).Repeat(2).Repeat(9).End();
  Bytes far = prefix;
  ReferenceCopy(far, 65536, 5);
  ReferenceCopy(far, 65536, 2);
  ReferenceCopy(far, 65536, 9);
  ExpectDecodes(t.Block(static_cast<uint32_t>(far.size())), far);
}

TEST(JcDecode, OneByteCopyAndZeroByteLeaveLastOffset) {
  JcStream s;
  s.Width8();
  Bytes expected;
  for (char c : std::string("abcdefgh")) {
    s.Literal(static_cast<uint8_t>(c));
    expected.push_back(static_cast<uint8_t>(c));
  }
  s.Short(2, 2);
  ReferenceCopy(expected, 2, 2);
  // Neither the one-byte copy at distance 5 nor the zero byte replaces the last offset of 2.
  s.Near(5).Zero();
  ReferenceCopy(expected, 5, 1);
  expected.push_back(0);
  s.Repeat(3);  // distance 2, as set by the short match
  ReferenceCopy(expected, 2, 3);
  s.End();
  ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
}

TEST(JcDecode, RawRunsOneAndTwoInARowIgnoreLiteralBase) {
  const Bytes bytes = Pseudorandom(512, 99);
  {
    JcStream s;
    // The raw run bypasses base 0x40 but leaves it in force, so the 7-bit literal 1 after it
    // decodes to 0x41.
    s.Width7(0x40).Raw(Bytes(bytes.begin(), bytes.begin() + 256)).Literal(1, 7).End();
    Bytes expected(bytes.begin(), bytes.begin() + 256);
    expected.push_back(0x41);
    ExpectDecodes(s.Block(257), expected);
  }
  {
    JcStream s;
    // 512 bytes make two runs: the first ends with continue bit 1, the second with 0.
    s.Raw(bytes).End();
    ExpectDecodes(s.Block(512), bytes);
  }
  {
    // Two runs, then tokens, then a third run.
    JcStream s;
    // Raw shares the 001 0000 prefix with the width tokens. A following 1 bit starts a run; 0 then
    // 1 selects width 8, and 0 then 0 selects width 7 with a base byte.
    s.Raw(bytes).Zero().Raw(Bytes(bytes.begin(), bytes.begin() + 256)).End();
    Bytes expected = bytes;
    expected.push_back(0);
    expected.insert(expected.end(), bytes.begin(), bytes.begin() + 256);
    ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
  }
}

TEST(JcDecode, OffsetWidthTokens) {
  const Bytes prefix = Pseudorandom(4096, 21);
  struct Case {
    uint32_t n, width, distance;
  } cases[] = {{1, 0, 5}, {1, 4, 200}, {1, 15, 4000}, {2, 5, 1000}, {2, 31, 4096}, {3, 6, 3000}, {3, 40, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    JcStream s;
    // At width 40, g is 3 and the whole distance sits in the low part, which Long writes as 8 zero
    // bits followed by 32 bits.
    s.Raw(prefix).OffsetWidth(c.n, c.width).LongAt(c.distance, c.width, 3).End();
    Bytes expected = prefix;
    // Every distance here is below 14335, so only the first three bands occur: 5 copies 3 + 4 = 7
    // bytes, 200 copies 3, and 1000 copies 4.
    ReferenceCopy(expected, c.distance, 3 + (c.distance <= 127 ? 4 : c.distance < 639 ? 0 : 1));
    ExpectDecodes(s.Block(static_cast<uint32_t>(expected.size())), expected);
  }
}

TEST(JcDecode, BitsAfterEndMarkerAndPartialTrailingWordAreIgnored) {
  JcStream s;
  // End is 12 zero bits; the 32 one bits after it form a whole word the decoder must not act on.
  s.Width8().Literal('o').Literal('k').End().Bits(0xFFFFFFFF, 32);
  Bytes block = s.Block(2);
  // The two extra bytes lie past the last whole 32-bit word.
  block.push_back(0xFF);
  block.push_back(0xFF);
  ExpectDecodes(block, Text("ok"));
}

TEST(JcDecode, ChecksumExamplesAndTails) {
  EXPECT_EQ(BlockChecksum(Text("abcd")), 0xACA5A6A2u);
  EXPECT_EQ(BlockChecksum(Text("abcde")), 0xD8C2CCC1u);
  // The 5-byte sum is the 4-byte sum followed by the word of bytes b to e.
  EXPECT_NE(BlockChecksum(Text("abcdf")), BlockChecksum(Text("abcde")));
  // Blocks of 0 to 3 bytes, shorter than one 32-bit word, all sum to 0.
  for (size_t n = 0; n < 4; ++n) EXPECT_EQ(BlockChecksum(Text(std::string("abc").substr(0, n))), 0u);

  // Lengths 1 to 7 cover no whole word, exactly one word, and one word with tails of 1 to 3 bytes.
  for (size_t n = 1; n <= 7; ++n) {
    SCOPED_TRACE(testing::Message() << n << " bytes");
    const Bytes data = Text(std::string("abcdefg").substr(0, n));
    JcStream s;
    s.Width8();
    for (uint8_t b : data) s.Literal(b);
    s.End();
    const uint32_t sum = BlockChecksum(data);
    if (n < 4) {
      // Below 4 bytes the sum is 0, so any stored checksum fails.
      EXPECT_EQ(Decode(s.Block(static_cast<uint32_t>(n), 0x12345678)).result, UnpackResult::ChecksumMismatch);
    } else {
      ExpectDecodes(s.Block(static_cast<uint32_t>(n), sum), data);
      // Flipping one bit of the stored sum must fail the block.
      const Decoded bad = Decode(s.Block(static_cast<uint32_t>(n), sum ^ 0x100));
      EXPECT_EQ(bad.result, UnpackResult::ChecksumMismatch);
      EXPECT_EQ(bad.written, 0u);
      EXPECT_EQ(bad.out, data);  // the destination keeps what was decoded
    }
    // A stored checksum of 0 means none.
    ExpectDecodes(s.Block(static_cast<uint32_t>(n), 0), data);
  }
  // Changing the last byte of a 6-byte block changes the sum (the tail word covers it).
  EXPECT_NE(BlockChecksum(Text("abcdef")), BlockChecksum(Text("abcdeg")));
  EXPECT_NE(BlockChecksum(Text("abcdefg")), BlockChecksum(Text("abcdefh")));
}

// An end marker alone, with unpacked size 0, decodes to nothing and writes no spare byte.
TEST(JcDecode, EmptyBlock) {
  JcStream s;
  s.End();
  ExpectDecodes(s.Block(0), Bytes{});
}

TEST(JcDecode, BadArgumentsAndSignature) {
  JcStream s;
  s.Width8().Literal('a').End();
  const Bytes block = s.Block(1);
  // One byte of output plus the usual 8 spare bytes.
  Bytes destination(9, kGuard);
  UnpackResult result = UnpackResult::Ok;
  // An empty source or an empty destination is reported as BadArguments, with 0 written.
  EXPECT_EQ(UnpackBlock({}, destination, &result), 0u);
  EXPECT_EQ(result, UnpackResult::BadArguments);
  EXPECT_EQ(UnpackBlock(block, {}, &result), 0u);
  EXPECT_EQ(result, UnpackResult::BadArguments);
  EXPECT_EQ(UnpackBlock(block, destination), 1u);  // the outcome is optional

  Bytes wrong = block;
  // Only the second signature byte changes; the decoder must then write nothing at all, and
  // BlockUnpackedSize must give 0.
  wrong[1] = 'X';
  std::fill(destination.begin(), destination.end(), kGuard);
  EXPECT_EQ(UnpackBlock(wrong, destination, &result), 0u);
  EXPECT_EQ(result, UnpackResult::BadSignature);
  EXPECT_EQ(destination, Bytes(9, kGuard));
  EXPECT_EQ(BlockUnpackedSize(wrong), 0u);
  // The header is 2 signature bytes, a 4-byte size and a 4-byte checksum. 9 bytes stop inside the
  // checksum, and this counts as a bad signature rather than a short source.
  const Bytes shortHeader(block.begin(), block.begin() + 9);
  EXPECT_EQ(UnpackBlock(shortHeader, destination, &result), 0u);
  EXPECT_EQ(result, UnpackResult::BadSignature);
  EXPECT_EQ(BlockUnpackedSize(shortHeader), 0u);
}

TEST(JcDecode, DamagedStreamsStopInsideTheirBuffers) {
  const Bytes prefix = Pseudorandom(256, 1);
  struct Case {
    const char* name;
    JcStream stream;
    uint32_t unpacked;
    UnpackResult expected;
  };
  std::vector<Case> cases;
  // add moves each stream into the table, so every case keeps its own bit writer.
  auto add = [&](const char* name, JcStream s, uint32_t unpacked, UnpackResult expected) {
    cases.push_back({name, std::move(s), unpacked, expected});
  };
  add("literal before width", JcStream().Literal('a').End(), 1, UnpackResult::LiteralBeforeWidth);
  add("literal past size", JcStream().Width8().Literal('a').Literal('b').End(), 1, UnpackResult::OutputOverrun);
  // Zero, Near and Short need no width token; the second zero byte lands one past size 1.
  add("zero past size", JcStream().Zero().Zero().End(), 1, UnpackResult::OutputOverrun);
  add("near past size", JcStream().Zero().Near(1).End(), 1, UnpackResult::OutputOverrun);
  // 1 + 5 = 6 bytes against a size of 4.
  add("short past size", JcStream().Zero().Short(1, 5).End(), 4, UnpackResult::OutputOverrun);
  // At distance 1, gamma 2 copies 2 + 4 = 6 bytes, which makes 7 after the zero byte, against a
  // size of 6.
  add("long past size", JcStream().Zero().LongAt(1, 8, 2).End(), 6, UnpackResult::OutputOverrun);
  // 1 + 9 = 10 bytes against 9.
  add("repeat past size", JcStream().Zero().Repeat(9).End(), 9, UnpackResult::OutputOverrun);
  // A length of 2^40 fits no 32-bit size and must still be reported as an overrun.
  add("huge gamma length", JcStream().Zero().Repeat(uint64_t{1} << 40).End(), 9, UnpackResult::OutputOverrun);
  // 256 raw bytes against a size of 255.
  add("raw run past size", JcStream().Raw(prefix).End(), 255, UnpackResult::OutputOverrun);
  add("short before start", JcStream().Zero().Short(2, 2).End(), 3, UnpackResult::DistanceTooFar);
  add("near before start", JcStream().Zero().Near(2).End(), 2, UnpackResult::DistanceTooFar);
  add("near on empty output", JcStream().Near(1).End(), 1, UnpackResult::DistanceTooFar);
  // With nothing written yet, the initial last offset of 1 points before the start.
  add("repeat on empty output", JcStream().Repeat(2).End(), 2, UnpackResult::DistanceTooFar);
  // Distance 257 with only 256 bytes written.
  add("long before start", JcStream().Raw(prefix).LongAt(257, 8, 2).End(), 300, UnpackResult::DistanceTooFar);
  add("huge gamma distance", JcStream().Raw(prefix).Long(uint64_t{1} << 40, 0, 8, 2).End(), 300,
      UnpackResult::DistanceTooFar);
  // Width 0 with g = 3 gives distance (3 - 3) << 0 = 0.
  add("distance 0", JcStream().Raw(prefix).OffsetWidth(1, 0).Long(3, 0, 0, 2).End(), 300,
      UnpackResult::DistanceTooFar);
  // Distance (1 << 40) | 1, beyond any 32-bit output.
  add("width over 32", JcStream().Raw(prefix).OffsetWidth(3, 40).Long(4, 1, 40, 2).End(), 300,
      UnpackResult::DistanceTooFar);
  // Exactly two words of tokens, so no padding bits can pass for an end marker.
  add("no end marker", JcStream().Width8().Literal(1).Literal(2).Literal(3).Literal(4).Literal(5).Literal(6), 6,
      UnpackResult::SourceOverrun);
  // The 001 0000 prefix and a 1 bit start a 256-byte raw run, but only one byte of it follows.
  add("cut inside a raw run", JcStream().Bits(0b0010000, 7).Bits(1, 1).Bits(0xAB, 8), 256,
      UnpackResult::SourceOverrun);
  // One decoded byte against a header size of 2.
  add("fewer bytes than size", JcStream().Width8().Literal('a').End(), 2, UnpackResult::LengthMismatch);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every failure must report 0 written and leave the spare bytes untouched.
    const Decoded d = Decode(c.stream.Block(c.unpacked));
    EXPECT_EQ(d.result, c.expected);
    EXPECT_EQ(d.written, 0u);
    EXPECT_TRUE(d.guardIntact);
  }
}

TEST(JcDecode, DestinationSmallerThanUnpackedSizeIsRefused) {
  JcStream s;
  s.Width8().Literal('a').Literal('b').End();
  const Bytes block = s.Block(2);
  Bytes destination(4, kGuard);
  UnpackResult result = UnpackResult::Ok;
  // A 1-byte view of the 4-byte buffer is smaller than the unpacked size of 2, and none of the 4
  // bytes may change.
  EXPECT_EQ(UnpackBlock(block, std::span<uint8_t>(destination.data(), 1), &result), 0u);
  EXPECT_EQ(result, UnpackResult::OutputOverrun);
  EXPECT_EQ(destination, Bytes(4, kGuard));
  // Exactly the unpacked size, without the usual 8 spare bytes, is enough.
  EXPECT_EQ(UnpackBlock(block, std::span<uint8_t>(destination.data(), 2), &result), 2u);
  EXPECT_EQ(result, UnpackResult::Ok);
}

TEST(JcDecode, TruncatedBlocksNeverReadPastTheirEnd) {
  // A valid block cut at every length: each prefix copy lives in its own exact-size buffer, so
  // a read past it would be caught by the sanitizer builds.
  const Bytes prefix = Pseudorandom(512, 8);
  JcStream s;
  // The 7-bit literal 3 at base 0x20 decodes to 0x23, and the long match at 300 is in the band
  // that adds nothing, so it copies 5 bytes.
  s.Raw(prefix).Width7(0x20).Literal(3, 7).LongAt(300, 8, 5).Repeat(3).Short(9, 4).Near(3).End();
  // 512 raw bytes, then 1 literal, 5 from the long match, 3 from the repeat, 4 from the short
  // match and 1 from the near copy.
  const uint32_t size = 512 + 1 + 5 + 3 + 4 + 1;
  const Bytes block = s.Block(size);
  ASSERT_EQ(Decode(block).result, UnpackResult::Ok);
  // Cuts start at 10, the full header length, so every cut keeps a valid header and loses part of
  // the token words.
  for (size_t cut = 10; cut < block.size(); ++cut) {
    std::vector<uint8_t> copy(block.begin(), block.begin() + cut);
    Bytes destination(size + 8);
    UnpackResult result = UnpackResult::Ok;
    // Every shortened copy must fail with 0 written, whatever outcome it reports.
    EXPECT_EQ(UnpackBlock(copy, destination, &result), 0u) << cut;
    EXPECT_NE(result, UnpackResult::Ok);
  }
}

}  // namespace
