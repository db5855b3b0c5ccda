#pragma once
// JC blocks: a 10-byte header ("JC", unpacked size, checksum) and an LZ77-type bitstream of
// 32-bit little-endian words. The decoder never reads outside the block nor writes outside the
// destination; the encoder is used by kvpack and the tests.
//
//   [ "JC" | unpacked size u32 | checksum u32 (0 = none) | bitstream words ... ]
//
// Tokens (prefix bits in the order read):
//   1               literal: literal-width bits + literal base (mod 256)
//   01 g            g = 2: repeat match, gamma length; g >= 3: distance ((g-3) << offset width) |
//                   offset-width bits, gamma length + adjustment by distance
//   000 d7 n2       d != 0: short match, distance d, length n + 2; d = 0: n = 0 end marker,
//                   n = 1..3 offset width := next (n + 3) bits
//   001 v4          v >= 2: one byte from distance v - 1; v = 1: zero byte; v = 0 then bit:
//                   1 raw runs of 256 bytes (continue bit after each), 0 literal-width token
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr uint32_t kJcHeaderSize = 10;  // "JC", unpacked size, checksum

// Length that a long match adds to its gamma length, by distance: short matches already cover
// distances below 128 up to length 5, and far matches only pay from a few bytes on.
constexpr uint32_t JcLengthAdjustment(uint64_t distance) {
  if (distance <= 127) return 4;
  if (distance < 0x27F) return 0;
  if (distance < 0x37FF) return 1;
  if (distance < 0x10000) return 2;
  return 3;
}

enum class UnpackResult {
  Ok,
  BadArguments,        // missing source or destination
  BadSignature,        // not "JC" or block shorter than its header
  SourceOverrun,       // the bitstream ends before its end marker
  OutputOverrun,       // output would pass the unpacked size or the destination
  DistanceTooFar,      // a copy reaching before the start of the output
  LiteralBeforeWidth,  // a literal before any literal-width token
  LengthMismatch,      // decoded length differs from the header's unpacked size
  ChecksumMismatch,
};

// Decodes the block in `source` (the whole stored block) into `destination`.
// Returns the number of bytes written, or 0 on any failure; `result` tells which.
// Nothing is written past the header's unpacked size; a destination smaller than that size is
// refused (OutputOverrun) before anything is decoded.
uint32_t UnpackBlock(std::span<const uint8_t> source, std::span<uint8_t> destination,
                     UnpackResult* result = nullptr);

// Unpacked size from a block header, or 0 when the header is missing.
uint32_t BlockUnpackedSize(std::span<const uint8_t> block);

// The checksum of unpacked data as stored in the header.
uint32_t BlockChecksum(std::span<const uint8_t> data);

enum class PackLevel { Fast = 1, Normal = 5, Max = 9 };

// Encodes `data` as one JC block. Returns false when the block would not be smaller than the
// data itself, so that the caller stores the data raw. `block` always receives a valid block,
// at most PackBound(data.size()) bytes long, even when the result is false (except for data
// of 4 GiB or more, which no block can describe: then `block` is left empty).
bool PackBlock(std::span<const uint8_t> data, PackLevel level, std::vector<uint8_t>& block);

// Worst-case size of the block PackBlock makes for `size` bytes of data.
size_t PackBound(size_t size);
