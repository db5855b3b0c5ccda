// The JC block decoder. One pass from the caller's block into the caller's buffer: no
// allocation, no tables. Bits sit left-aligned in a 64-bit register topped up a 32-bit word at a
// time; past the block's last word the register is fed zero words, which decode as an end marker
// within a token, and the count of those words tells afterwards whether the stream overran.
#include <cstring>

#include "core/bytes.h"
#include "core/jc.h"

namespace {

constexpr uint64_t kGammaLimit = uint64_t{1} << 32;  // beyond any unpacked size

struct Decoder {
  const uint8_t* in;
  const uint8_t* inEnd;  // end of the last whole word
  uint64_t bits = 0;     // unread bits, left-aligned
  unsigned count = 0;    // number of unread bits in `bits`
  uint32_t zeroWords = 0;

  // Guarantees at least 33 unread bits.
  inline void Refill() {
    if (count <= 32) {
      uint32_t w = 0;
      if (in < inEnd) {
        w = LoadLe32(in);
        in += 4;
      } else {
        ++zeroWords;
      }
      bits |= uint64_t{w} << (32 - count);
      count += 32;
    }
  }
  // 1 <= n <= 32 and count >= n.
  inline uint32_t Take(unsigned n) {
    const uint32_t v = static_cast<uint32_t>(bits >> (64 - n));
    bits <<= n;
    count -= n;
    return v;
  }
  inline uint32_t Bit() {
    const uint32_t v = static_cast<uint32_t>(bits >> 63);
    bits <<= 1;
    --count;
    return v;
  }
  // Value bits and continue bits alternate; a value that passes 32 bits cannot be a real
  // distance or length, so reading stops there (returns 0).
  inline uint64_t Gamma() {
    uint64_t v = 1;
    for (;;) {
      if (count < 2) Refill();
      const uint32_t pair = static_cast<uint32_t>(bits >> 62);
      bits <<= 2;
      count -= 2;
      v = (v << 1) | (pair >> 1);
      if (!(pair & 1)) return v;
      if (v >= kGammaLimit) return 0;
    }
  }
  // True when bits past the block's end were consumed.
  bool Overran() const { return uint64_t{zeroWords} * 32 > count; }
};

// Copies `length` bytes from `distance` back; the caller has checked both against the buffer.
inline uint8_t* Copy(uint8_t* out, uint8_t* outEnd, uint32_t distance, uint32_t length) {
  const uint8_t* from = out - distance;
  // Wide copies may write up to 7 bytes past the copy, so they are used only while those bytes
  // lie inside the unpacked size (later output overwrites them).
  if (outEnd - out >= static_cast<ptrdiff_t>(length) + 8) {
    if (distance >= 8) {
      uint8_t* const end = out + length;
      do {
        std::memcpy(out, from, 8);
        out += 8;
        from += 8;
      } while (out < end);
      return end;
    }
    if (distance == 1) {
      std::memset(out, *from, length);
      return out + length;
    }
    // A short period: lay down 8 bytes one at a time, then copy from the nearest multiple of
    // the period that is at least 8 back, which repeats the same pattern.
    uint8_t* const end = out + length;
    for (int i = 0; i < 8; ++i) out[i] = from[i];
    const uint32_t step = distance * ((8 + distance - 1) / distance);
    out += 8;
    from = out - step;
    while (out < end) {
      std::memcpy(out, from, 8);
      out += 8;
      from += 8;
    }
    return end;
  }
  for (uint32_t i = 0; i < length; ++i) out[i] = from[i];
  return out + length;
}

}  // namespace

uint32_t BlockUnpackedSize(std::span<const uint8_t> block) {
  if (block.size() < kJcHeaderSize || block[0] != 'J' || block[1] != 'C') return 0;
  return LoadLe32(block.data() + 2);
}

uint32_t BlockChecksum(std::span<const uint8_t> data) {
  const size_t n = data.size();
  if (n < 4) return 0;
  const uint8_t* p = data.data();
  uint32_t sum = 0;
  auto mix = [&sum](uint32_t w) {
    sum += w;
    sum ^= ((w << 1) | (w >> 31)) + 1;
  };
  size_t i = 0;
  for (; n - i >= 4; i += 4) mix(LoadLe32(p + i));
  // A tail of 1 to 3 bytes is covered by the last 4 bytes, overlapping the previous word.
  if (i < n) mix(LoadLe32(p + n - 4));
  return sum;
}

uint32_t UnpackBlock(std::span<const uint8_t> source, std::span<uint8_t> destination,
                     UnpackResult* result) {
  UnpackResult dummy;
  UnpackResult& outcome = result ? *result : dummy;
  if (!source.data() || !destination.data()) {
    outcome = UnpackResult::BadArguments;
    return 0;
  }
  if (source.size() < kJcHeaderSize || source[0] != 'J' || source[1] != 'C') {
    outcome = UnpackResult::BadSignature;
    return 0;
  }
  const uint32_t unpacked = LoadLe32(source.data() + 2);
  const uint32_t stored = LoadLe32(source.data() + 6);
  if (unpacked > destination.size()) {
    outcome = UnpackResult::OutputOverrun;
    return 0;
  }

  Decoder d;
  d.in = source.data() + kJcHeaderSize;
  // Only whole words belong to the bitstream: a word is read from its most significant byte
  // first, so a partial last word carries no usable bits.
  d.inEnd = d.in + ((source.size() - kJcHeaderSize) & ~size_t{3});

  uint8_t* const outBegin = destination.data();
  uint8_t* const outEnd = outBegin + unpacked;
  uint8_t* out = outBegin;
  unsigned literalWidth = 0;  // 0 until a literal-width token
  uint32_t literalBase = 0;
  uint8_t* literalEnd = outBegin;
  unsigned offsetWidth = 8;
  uint32_t lastOffset = 1;
  UnpackResult failure = UnpackResult::Ok;

  for (;;) {
    d.Refill();
    if (d.bits >> 63) {  // 1: literal
      d.bits <<= 1;
      --d.count;
      // One compare covers both faults: literalEnd stays at the start until a width is set.
      if (out >= literalEnd) {
        failure = literalWidth ? UnpackResult::OutputOverrun : UnpackResult::LiteralBeforeWidth;
        break;
      }
      *out++ = static_cast<uint8_t>(d.Take(literalWidth) + literalBase);
      continue;
    }
    if (d.bits >> 62) {  // 01: long or repeat match
      d.bits <<= 2;
      d.count -= 2;
      const uint64_t g = d.Gamma();
      uint64_t length;
      if (g == 2) {
        length = d.Gamma();
      } else {
        if (g == 0) {
          failure = UnpackResult::DistanceTooFar;
          break;
        }
        const uint64_t high = g - 3;
        uint64_t low = 0;
        unsigned width = offsetWidth;
        if (width > 32) {
          // Widths up to 63 can be declared; their upper bits make a distance of 4 GiB or more
          // unless they are all zero.
          d.Refill();
          if (d.Take(width - 32) != 0) {
            failure = UnpackResult::DistanceTooFar;
            break;
          }
          width = 32;
        }
        if (width) {
          d.Refill();
          low = d.Take(width);
        }
        if (high && offsetWidth >= 32) {
          failure = UnpackResult::DistanceTooFar;
          break;
        }
        const uint64_t distance = (high << offsetWidth) | low;
        if (distance == 0 || distance > static_cast<uint64_t>(out - outBegin)) {
          failure = UnpackResult::DistanceTooFar;
          break;
        }
        lastOffset = static_cast<uint32_t>(distance);
        length = d.Gamma();
        if (length) length += JcLengthAdjustment(distance);
      }
      if (length == 0 || length > static_cast<uint64_t>(outEnd - out)) {
        failure = UnpackResult::OutputOverrun;
        break;
      }
      if (lastOffset > static_cast<size_t>(out - outBegin)) {
        failure = UnpackResult::DistanceTooFar;
        break;
      }
      out = Copy(out, outEnd, lastOffset, static_cast<uint32_t>(length));
      continue;
    }
    const uint32_t kind = d.Take(3);  // 000 or 001
    if (kind == 0) {
      const uint32_t distance = d.Take(7);
      const uint32_t n = d.Take(2);
      if (distance) {
        if (distance > static_cast<size_t>(out - outBegin)) {
          failure = UnpackResult::DistanceTooFar;
          break;
        }
        if (n + 2 > static_cast<uint32_t>(outEnd - out)) {
          failure = UnpackResult::OutputOverrun;
          break;
        }
        lastOffset = distance;
        const uint8_t* from = out - distance;
        if (distance >= 8 && outEnd - out >= 8)
          std::memcpy(out, from, 8);  // the spare bytes are overwritten by later output
        else
          for (uint32_t i = 0; i < n + 2; ++i) out[i] = from[i];
        out += n + 2;
        continue;
      }
      if (n == 0) break;  // end marker
      d.Refill();
      offsetWidth = d.Take(n + 3);
      continue;
    }
    const uint32_t v = d.Take(4);
    if (v >= 2) {
      if (out == outEnd) {
        failure = UnpackResult::OutputOverrun;
        break;
      }
      if (v - 1 > static_cast<size_t>(out - outBegin)) {
        failure = UnpackResult::DistanceTooFar;
        break;
      }
      *out = out[-static_cast<ptrdiff_t>(v - 1)];
      ++out;
      continue;
    }
    if (v == 1) {
      if (out == outEnd) {
        failure = UnpackResult::OutputOverrun;
        break;
      }
      *out++ = 0;
      continue;
    }
    if (d.Bit()) {  // raw runs
      do {
        if (outEnd - out < 256) {
          failure = UnpackResult::OutputOverrun;
          break;
        }
        for (int i = 0; i < 64; ++i) {
          d.Refill();
          const uint32_t w = d.Take(32);
          out[0] = static_cast<uint8_t>(w >> 24);
          out[1] = static_cast<uint8_t>(w >> 16);
          out[2] = static_cast<uint8_t>(w >> 8);
          out[3] = static_cast<uint8_t>(w);
          out += 4;
        }
        d.Refill();
      } while (d.Bit());
      if (failure != UnpackResult::Ok) break;
      continue;
    }
    // Literal-width token.
    if (d.Bit()) {
      literalWidth = 8;
      literalBase = 0;
    } else {
      literalWidth = 7;
      literalBase = d.Take(8);
    }
    literalEnd = outEnd;
  }

  // A stream cut short decodes zero bits as its end; whatever stopped it, that is the fault.
  if (d.Overran()) failure = UnpackResult::SourceOverrun;
  if (failure == UnpackResult::Ok && out != outEnd) failure = UnpackResult::LengthMismatch;
  if (failure == UnpackResult::Ok && stored != 0 &&
      BlockChecksum(std::span<const uint8_t>(outBegin, unpacked)) != stored)
    failure = UnpackResult::ChecksumMismatch;
  outcome = failure;
  return failure == UnpackResult::Ok ? unpacked : 0;
}
