/*
 * Builds two texts for comparing file versions: a translation key and a file date. AppendHex4
 * writes fixed-width upper-case hexadecimal and AppendPadded writes zero-padded decimal, with no
 * locale or formatting library involved.
 */
#include "core/version_key.h"

namespace {
// Writes exactly four digits from the highest nibble down, so leading zeros stay: 0x04B0 gives
// "04B0" and 65001 gives "FDE9".
void AppendHex4(std::string& out, uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Zero-padded decimal of at least `width` digits; negative values cannot come from a file time.
void AppendPadded(std::string& out, int value, size_t width) {
  // Digits are built from the back. A value wider than the width is not cut, so year 12345 stays
  // "12345", and a negative value becomes "00" for width 2.
  std::string digits;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
    v /= 10;
  } while (v != 0);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}
}  // namespace

std::string TranslationKey(uint16_t language, uint16_t codePage) {
  std::string key;
  AppendHex4(key, language);
  AppendHex4(key, codePage);
  return key;
}

std::string FormatFileDate(int year, int month, int day, int hour, int minute) {
  std::string out;
  AppendPadded(out, year, 4);
  out += '-';
  AppendPadded(out, month, 2);
  out += '-';
  AppendPadded(out, day, 2);
  out += "  ";
  AppendPadded(out, hour, 2);
  out += ':';
  AppendPadded(out, minute, 2);
  return out;
}
