/*
 * Converts text between UTF-8 and Windows-1252. Bytes below 0x80 and from 0xA0 to 0xFF stand for
 * the code point of the same value, and bytes 0x80 to 0x9F go through kCp1252High in both
 * directions. The UTF-8 reader refuses malformed or overlong sequences and any character without a
 * Windows-1252 byte. The way back always succeeds.
 */
#include "core/code_page.h"

namespace {
// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 where the code page has none.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only code points below 0x10000 reach it, so three bytes suffice: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

bool Utf8ToWindows1252(std::string_view utf8, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t more;
    if (c < 0x80) {
      cp = c, more = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, more = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, more = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, more = 3;
    } else {
      return false;
    }
    // The lead byte promises `more` continuation bytes, and fewer left in the text is malformed; i
    // < size keeps the subtraction from wrapping.
    if (utf8.size() - i - 1 < more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    // Overlong forms would let one byte pass for another.
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // For example, C0 80 decodes to 0, which is below the two-byte minimum 0x80, so it is refused.
    if (cp < kMinimum[more]) return false;
    i += more + 1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    bool found = false;
    for (uint32_t b = 0; b < 32; ++b) {
      // Slot b stands for byte 0x80 + b, found by a linear search of the 32 slots.
      if (kCp1252High[b] && kCp1252High[b] == cp) {
        out += static_cast<char>(0x80 + b);
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Slots the code page leaves undefined come out as U+FFFD.
    if (c >= 0x80 && c < 0xA0)
      AppendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
    else
      AppendUtf8(out, c);
  }
  return out;
}
