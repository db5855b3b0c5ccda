#include "core/version_key.h"

#include <gtest/gtest.h>

TEST(TranslationKey, FourHexDigitsEachLanguageFirst) {
  struct Case {
    uint16_t language, codePage;
    const char* key;
  };
  const Case cases[] = {
      {0x0407, 0x04B0, "040704B0"},  // German, Unicode
      {0x0409, 1252, "040904E4"},    // English, Western code page
      {0x0409, 65001, "0409FDE9"},   // UTF-8 code page
      {0x0000, 0x0000, "00000000"},  // neutral language, zero padding kept
      {0xFFFF, 0xFFFF, "FFFFFFFF"},  // both words unsigned, no sign extension
      {0x000a, 0x00ff, "000A00FF"},  // upper-case digits
  };
  for (const Case& c : cases) EXPECT_EQ(TranslationKey(c.language, c.codePage), c.key) << c.key;
}

TEST(FormatFileDate, PaddedFieldsAndTwoBlanks) {
  EXPECT_EQ(FormatFileDate(2006, 3, 5, 9, 41), "2006-03-05  09:41");
  EXPECT_EQ(FormatFileDate(1999, 12, 31, 23, 59), "1999-12-31  23:59");
  EXPECT_EQ(FormatFileDate(2024, 1, 1, 0, 0), "2024-01-01  00:00");
  EXPECT_EQ(FormatFileDate(601, 1, 1, 0, 0), "0601-01-01  00:00");  // year always four digits
}
