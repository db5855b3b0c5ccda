#pragma once
// Builds JC bitstreams by hand for the decoder tests, independently of the encoder: bits go
// into 32-bit little-endian words, each filled from its most significant bit.
#include <cstdint>
#include <vector>

class JcStream {
 public:
  JcStream& Bits(uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) PutBit((value >> i) & 1);
    return *this;
  }
  // Value bits after the leading 1, each followed by a continue bit.
  JcStream& Gamma(uint64_t value) {
    int top = 63;
    while (!((value >> top) & 1)) --top;
    for (int i = top - 1; i >= 0; --i) {
      PutBit((value >> i) & 1);
      PutBit(i > 0);
    }
    return *this;
  }

  JcStream& Literal(uint32_t value, unsigned width = 8) { return Bits(1, 1).Bits(value, width); }
  JcStream& Width8() { return Bits(0b001, 3).Bits(0, 4).Bits(0, 1).Bits(1, 1); }
  JcStream& Width7(uint8_t base) { return Bits(0b001, 3).Bits(0, 4).Bits(0, 1).Bits(0, 1).Bits(base, 8); }
  JcStream& Short(uint32_t distance, uint32_t length) {
    return Bits(0b000, 3).Bits(distance, 7).Bits(length - 2, 2);
  }
  // A long match with distance ((g - 3) << width) | low and a gamma length before adjustment.
  JcStream& Long(uint64_t g, uint32_t low, unsigned width, uint64_t gammaLength) {
    Bits(0b01, 2).Gamma(g);
    if (width > 32) {
      Bits(0, width - 32);
      width = 32;
    }
    if (width) Bits(low, width);
    return Gamma(gammaLength);
  }
  JcStream& LongAt(uint32_t distance, unsigned width, uint64_t gammaLength) {
    return Long((uint64_t{distance} >> width) + 3, width ? distance & static_cast<uint32_t>((uint64_t{1} << width) - 1) : 0,
                width, gammaLength);
  }
  JcStream& Repeat(uint64_t gammaLength) { return Bits(0b01, 2).Gamma(2).Gamma(gammaLength); }
  JcStream& Near(uint32_t distance) { return Bits(0b001, 3).Bits(distance + 1, 4); }
  JcStream& Zero() { return Bits(0b001, 3).Bits(1, 4); }
  // n = 1, 2 or 3: the width is read from n + 3 bits.
  JcStream& OffsetWidth(uint32_t n, uint32_t width) {
    return Bits(0b000, 3).Bits(0, 7).Bits(n, 2).Bits(width, n + 3);
  }
  // Raw runs of 256 bytes each, chained by continue bits.
  JcStream& Raw(const std::vector<uint8_t>& bytes) {
    Bits(0b001, 3).Bits(0, 4).Bits(1, 1);
    for (size_t run = 0; run < bytes.size() / 256; ++run) {
      for (size_t i = 0; i < 256; ++i) Bits(bytes[run * 256 + i], 8);
      PutBit(run + 1 < bytes.size() / 256);
    }
    return *this;
  }
  JcStream& End() { return Bits(0, 12); }

  // The whole block: header, then the words (the last one padded with zero bits).
  std::vector<uint8_t> Block(uint32_t unpackedSize, uint32_t checksum = 0) const {
    std::vector<uint8_t> block = {'J', 'C'};
    Append(block, unpackedSize);
    Append(block, checksum);
    std::vector<uint32_t> words = words_;
    if (count_) words.push_back(current_ << (32 - count_));
    for (uint32_t w : words) Append(block, w);
    return block;
  }

 private:
  void PutBit(bool bit) {
    current_ = current_ << 1 | (bit ? 1 : 0);
    if (++count_ == 32) {
      words_.push_back(current_);
      current_ = 0;
      count_ = 0;
    }
  }
  static void Append(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint32_t> words_;
  uint32_t current_ = 0;
  unsigned count_ = 0;
};
