#pragma once
// JC blocks: a 10-byte header ("JC", unpacked size, checksum) and an LZ77-type bitstream of
// 32-bit little-endian words. The decoder never reads outside the block nor writes outside the
// destination; the encoder is used by kvpack and the tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
uint32_t UnpackBlock(std::span<const uint8_t> source, std::span<uint8_t> destination,
                     UnpackResult* result = nullptr);

// Unpacked size from a block header, or 0 when the header is missing.
uint32_t BlockUnpackedSize(std::span<const uint8_t> block);

// The checksum of unpacked data as stored in the header.
uint32_t BlockChecksum(std::span<const uint8_t> data);

enum class PackLevel { Fast = 1, Normal = 5, Max = 9 };

// Encodes `data` as one JC block. Returns false when the block would not be smaller than the
// data itself, so that the caller stores the data raw.
bool PackBlock(std::span<const uint8_t> data, PackLevel level, std::vector<uint8_t>& block);
