/*
 * Tests IniDocument, which Parse fills from raw bytes and Serialize turns back into text.
 * SelectGroup picks the section that ReadString, ReadNumber, WriteString and WriteNumber then work
 * on; a group that is not found stays pending until the first write adds it at the end. Lookups
 * ignore the case of ASCII letters, use only the first of equal headers and of equal keys, and
 * read numbers as atoi does. Writes normalise every line to "key = value" with CR LF ends. A
 * leading mark switches to UTF-8 mode, where names and values are converted between single bytes
 * and UTF-8.
 */
#include "core/ini_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The bytes that mark a file as UTF-8 when they open it; a file that starts with only two of them
// is read byte for byte.
const std::string kBom = "\xEF\xBB\xBF";
// Used as the read default, so that a found empty value and a missing key can be told apart.
const char* const kDefault = "<default>";

IniDocument Parsed(std::string_view bytes) {
  IniDocument doc;
  doc.Parse(bytes);
  return doc;
}

// ---- Lookup -------------------------------------------------------------------------------

struct LookupCase {
  std::string file;
  const char* group;
  const char* key;
  std::string expected;  // kDefault when the key must not be found
};

// Names compare with their blanks kept, so "[ A ]" is found only as " a ". A header without "]"
// runs to the line end, and text after "]" is ignored. Lines whose first non-blank is ";" are
// comments. Lines may end in LF, CR LF or CR alone. Values keep null bytes, quotes and any later
// "=", and lose their surrounding blanks and tabs.
const LookupCase kLookupCases[] = {
    {"[settings]\r\ntitel = x\r\n", "Settings", "Titel", "x"},
    {"[SETTINGS]\nTITEL=x", "settings", "titel", "x"},
    {"[A]\nk=first\nk=second\n", "A", "k", "first"},
    {"[A]\nk=1\n[a]\nk=2\nj=3\n", "a", "k", "1"},
    {"[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "j", kDefault},  // only the first header is searched
    {"k=top\n[A]\nj=2\n", "", "k", "top"},
    {"k=top\n[A]\nj=2\n", "A", "k", kDefault},
    {"k=top\n[A]\nj=2\n", "", "j", kDefault},
    {"[A]\nk=1\n", "Missing", "k", kDefault},
    {"k=1\n[A]\n", "Missing", "k", kDefault},  // a pending group hides the leading section
    {"[A]\nk=\n", "A", "k", ""},
    {"[A]\nk\n", "A", "k", ""},
    {"[A]\nk =   v v  \t\n", "A", "k", "v v"},
    {"[A]\nk=\"quoted\"\n", "A", "k", "\"quoted\""},
    {"[A]\nk=a;b\n", "A", "k", "a;b"},
    {"[A]\nk=a=b\n", "A", "k", "a=b"},
    {"[ A ]\nk=1\n", "A", "k", kDefault},
    {"[ A ]\nk=1\n", " a ", "k", "1"},
    {"[A] trailing text\nk=1\n", "A", "k", "1"},
    {"[A\nk=1\n", "A", "k", "1"},  // header without "]" runs to the line end
    {"[A]\n;k=1\nk=2\n", "A", "k", "2"},
    {"[A]\n  ; k=1\n", "A", "k", kDefault},
    {"[A]\n \t k \t= 1\n", "A", "k", "1"},
    {"[A]\rk=1\r[B]\rk=2\r", "B", "k", "2"},
    {"[A]\r\n\r\n\n\r[B]\n\n\nk=2", "B", "k", "2"},
    {"k=no line end", "", "k", "no line end"},
    {std::string("[A]\nk=a\0b\nj=2\n", 14), "A", "j", "2"},
    {std::string("[A]\nk=a\0b\nj=2\n", 14), "A", "k", std::string("a\0b", 3)},
    {"[A]\nkey with blanks = 5\n", "A", "KEY WITH BLANKS", "5"},
    {"[A]\n= nameless\n", "A", "", "nameless"},
    {"caf\xC3\xA9=raw\n", "", "caf\xC3\xA9", "raw"},  // no mark: bytes are taken as they are
    {"[A]\nk=caf\xC3\xA9\n", "A", "k", "caf\xC3\xA9"},
    {"\xEF\xBB" "k=1\n", "", "\xEF\xBB" "k", "1"},  // two mark bytes only: not UTF-8
};

TEST(IniDocument, LookupTable) {
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(testing::PrintToString(c.file) + " [" + c.group + "] " + c.key);
    IniDocument doc = Parsed(c.file);
    doc.SelectGroup(c.group);
    EXPECT_EQ(doc.ReadString(c.key, kDefault), c.expected);
    // Reading never marks the document modified.
    EXPECT_FALSE(doc.Modified());
  }
}

// SelectGroup returns whether the group exists; "" names the leading section before the first
// header.
TEST(IniDocument, SelectGroupReportsPresence) {
  IniDocument doc = Parsed("top=1\n[Settings]\nk=1\n[ Spaced ]\n");
  EXPECT_TRUE(doc.SelectGroup("settings"));
  EXPECT_TRUE(doc.SelectGroup(" SPACED "));
  EXPECT_FALSE(doc.SelectGroup("Spaced"));
  EXPECT_TRUE(doc.SelectGroup(""));
  EXPECT_EQ(doc.ReadString("top"), "1");
  // A found group drops the pending one.
  EXPECT_FALSE(doc.SelectGroup("Missing"));
  EXPECT_TRUE(doc.SelectGroup("Settings"));
  EXPECT_EQ(doc.ReadString("k"), "1");
}

TEST(IniDocument, ReadNumberFollowsAtoi) {
  struct Case {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"12", 12},       {"12abc", 12}, {"  -7", -7},        {"+5", 5},   {"", 0},
      {"x1", 0},        {"-", 0},      {"007", 7},          {"1 2", 1},  {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},       {"4294967297", 1},   {"\"3\"", 0},
  };
  // Each value is read as atoi reads it: a quoted number reads 0 because the quotes are kept, and
  // 4294967297 keeps only its low 32 bits, giving 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    IniDocument doc = Parsed(std::string("[N]\nn=") + c.value + "\n");
    doc.SelectGroup("N");
    EXPECT_EQ(doc.ReadNumber("n", 99), c.expected);
  }
  IniDocument doc = Parsed("[N]\nn=1\n");
  doc.SelectGroup("N");
  // The default comes only from a missing key or group; a present but non-numeric value gives 0.
  EXPECT_EQ(doc.ReadNumber("absent", 99), 99);
  doc.SelectGroup("Other");
  EXPECT_EQ(doc.ReadNumber("n", -5), -5);
}

TEST(IniDocument, UnusableDocumentGivesDefaultsAndIgnoresWrites) {
  IniDocument doc = Parsed("[A]\nk=1\n");
  // Clear(false) leaves a document that cannot be used: not even the leading section is found,
  // reads give their defaults, writes are dropped and nothing is serialised.
  doc.Clear(false);
  EXPECT_FALSE(doc.SelectGroup(""));
  EXPECT_FALSE(doc.SelectGroup("A"));
  EXPECT_EQ(doc.ReadString("k", "d"), "d");
  EXPECT_EQ(doc.ReadString("k"), "");
  EXPECT_EQ(doc.ReadNumber("k", 4), 4);
  doc.WriteString("k", "v");
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.Serialize(), "");

  // An empty but usable document (a file that is still to be made) collects writes.
  doc.Clear(true);
  EXPECT_FALSE(doc.SelectGroup("New"));
  doc.WriteNumber("n", 3);
  EXPECT_TRUE(doc.Modified());
  // The write to the pending group creates its header, and the line is written with " = " and CR
  // LF.
  EXPECT_EQ(doc.Serialize(), "[New]\r\nn = 3\r\n");
}

// ---- Writing ------------------------------------------------------------------------------

struct WriteCase {
  const char* name;
  std::string file;
  const char* group;
  const char* key;
  const char* value;
  std::string expected;
};

// Serialising drops blank lines, leading blanks and header tails. A comment is written as "; "
// plus its text less at most one leading blank, so ";note" becomes "; note" and ";   c" stays as
// it was. A new key goes after the last line of its section, comments included. A file that opens
// with the mark gets the mark on a line of its own.
const WriteCase kWriteCases[] = {
    {"replace keeps place, takes new key case", "[A]\nKEY=1\nz=2\n", "a", "Key", "new",
     "[A]\r\nKey = new\r\nz = 2\r\n"},
    {"first of two equal keys is replaced", "[A]\nk=1\nK=2\n", "A", "k", "x",
     "[A]\r\nk = x\r\nK = 2\r\n"},
    {"only the first of two equal groups", "[A]\nk=1\n[a]\nk=2\n", "A", "n", "3",
     "[A]\r\nk = 1\r\nn = 3\r\n[a]\r\nk = 2\r\n"},
    {"new key after the section's comments", "[A]\nk=1\n;note\n[B]\nj=2\n", "A", "m", "3",
     "[A]\r\nk = 1\r\n; note\r\nm = 3\r\n[B]\r\nj = 2\r\n"},
    {"new key in the last section", "[A]\nk=1\n[B]\n", "B", "m", "3",
     "[A]\r\nk = 1\r\n[B]\r\nm = 3\r\n"},
    {"leading section grows before the first header", "x=1\n;c\n[A]\nk=1\n", "", "y", "2",
     "x = 1\r\n; c\r\ny = 2\r\n[A]\r\nk = 1\r\n"},
    {"leading section of a file that starts with a header", "[A]\nk=1\n", "", "y", "2",
     "y = 2\r\n[A]\r\nk = 1\r\n"},
    {"empty file", "", "", "y", "2", "y = 2\r\n"},
    {"missing group is added at the end", "[A]\nk=1\n", "New", "n", "1",
     "[A]\r\nk = 1\r\n[New]\r\nn = 1\r\n"},
    {"missing group in an empty file", "", "New", "n", "1", "[New]\r\nn = 1\r\n"},
    {"normalised output", "  key=value\n\n;comment\n\t[G] tail\n   \n\tk2   =   v2\n", "G", "k2",
     "v2", "key = value\r\n; comment\r\n[G]\r\nk2 = v2\r\n"},
    {"trailing blanks of a value stay in the file", "[A]\nk=  v  \n", "A", "j", "1",
     "[A]\r\nk = v  \r\nj = 1\r\n"},
    {"indented LF line comes back with CR LF", "[A]\n    key=value\n", "A", "other", "1",
     "[A]\r\nkey = value\r\nother = 1\r\n"},
    {"comment with blanks after the semicolon keeps all but one", ";   c\n", "", "k", "",
     ";   c\r\nk = \r\n"},
    {"only a mark", kBom, "", "k", "v", kBom + "\r\nk = v\r\n"},
    {"mark, CR-only lines", kBom + "[A]\rk=1\r", "A", "k", "2", kBom + "\r\n[A]\r\nk = 2\r\n"},
};

TEST(IniDocument, WriteTable) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    IniDocument doc = Parsed(c.file);
    doc.SelectGroup(c.group);
    doc.WriteString(c.key, c.value);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Serialize(), c.expected);
    // Each written value reads back exactly, also from a group the write has just created.
    EXPECT_EQ(doc.ReadString(c.key, kDefault), c.value);
  }
}

TEST(IniDocument, PendingGroupIsCreatedOnceAndThenFilled) {
  IniDocument doc = Parsed("[A]\nk=1\n");
  EXPECT_FALSE(doc.SelectGroup("B"));
  EXPECT_EQ(doc.ReadString("x", kDefault), kDefault);
  // The first write to pending group B adds its header. From then on "b" finds it, and a write
  // under another key case replaces the key in place, taking the new case.
  doc.WriteString("x", "1");
  doc.WriteString("y", "2");
  EXPECT_TRUE(doc.SelectGroup("b"));
  doc.WriteString("X", "3");
  EXPECT_EQ(doc.Serialize(), "[A]\r\nk = 1\r\n[B]\r\nX = 3\r\ny = 2\r\n");
  // A pending group that is replaced by another one is never written.
  EXPECT_FALSE(doc.SelectGroup("Never"));
  EXPECT_FALSE(doc.SelectGroup("C"));
  doc.WriteString("c", "1");
  EXPECT_EQ(doc.Serialize(), "[A]\r\nk = 1\r\n[B]\r\nX = 3\r\ny = 2\r\n[C]\r\nc = 1\r\n");
}

TEST(IniDocument, WriteNumberFormatsSignedDecimal) {
  IniDocument doc = Parsed("");
  for (int32_t n : {0, 7, -1, 123456789, INT32_MAX, INT32_MIN}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", static_cast<int>(n));
    // Each number is written as printf's %d would write it and reads back unchanged, the two
    // extremes included.
    doc.WriteNumber("n", n);
    EXPECT_EQ(doc.ReadString("n"), expected);
    EXPECT_EQ(doc.ReadNumber("n", 99), n);
  }
}

TEST(IniDocument, LineBreaksInWrittenTextCannotForgeLines) {
  IniDocument doc = Parsed("[A]\nk=1\n");
  doc.SelectGroup("A");
  // Each line-break byte in a written group, key or value becomes a blank, so the CR LF pair turns
  // into two blanks and no extra header or key line appears when the text is parsed again.
  doc.WriteString("k", "v\r\n[Evil]\r\nx=1");
  doc.SelectGroup("G\nH");
  doc.WriteString("key\n[X]", "1");
  IniDocument again = Parsed(doc.Serialize());
  EXPECT_FALSE(again.SelectGroup("Evil"));
  EXPECT_FALSE(again.SelectGroup("X"));
  EXPECT_TRUE(again.SelectGroup("A"));
  EXPECT_EQ(again.ReadString("k"), "v  [Evil]  x=1");
  EXPECT_TRUE(again.SelectGroup("G H"));
  EXPECT_EQ(again.ReadString("key [X]"), "1");
}

// ---- UTF-8 mode ---------------------------------------------------------------------------

TEST(IniDocument, Utf8ValuesDecodeToLatin1) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xC2\xA0x\xC3\xBF", "\xA0x\xFF"},
      {"  x\xC3\xA9  ", "x\xE9"},
      {"price \xE2\x82\xAC", ""},  // beyond U+00FF empties the whole value
      {"\xC4\x80", ""},  // U+0100
      {"\xF0\x9F\x98\x80", ""},
      {"a\x80" "b", ""},  // continuation byte without a lead
      {"\xC3\x28", ""},  // lead without its continuation
      {"\xC0\x80", ""},  // overlong form of U+0000
      {"\xC1\xBF", ""},
      {"\xFF", ""},
      {"ab\xC3", "ab"},  // cut at the very end: dropped
      {"ab\xE2\x82", "ab"},
      {"ab\xF0\x9F\x98", "ab"},
      {"ab\xC3 ", ""},  // not at the end once the blank follows
      {"", ""},
  };
  // With the mark, stored values are decoded when read. Each code point must fit in one byte, and
  // any wider or malformed sequence empties the whole value. A sequence cut off at the very end of
  // the stored value is dropped. Since stored values keep their trailing blanks, a cut sequence
  // followed by a blank is not at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.stored)));
    IniDocument doc = Parsed(kBom + "[A]\nk=" + c.stored + "\n");
    // Utf8() reports the mode that the mark chose at Parse.
    EXPECT_TRUE(doc.Utf8());
    doc.SelectGroup("A");
    EXPECT_EQ(doc.ReadString("k", kDefault), c.expected);
  }
}

TEST(IniDocument, Utf8NamesAreEncodedForLookupAndWriting) {
  // Single-byte names passed in are encoded to UTF-8 before they are compared with the file's
  // names, and values are decoded back, as the reads below show.
  IniDocument doc = Parsed(kBom + "[Gr\xC3\xBC\xC3\x9F" "e]\nSch\xC3\xBC" "ssel=\xC3\xA9t\xC3\xA9\nn=42\n");
  EXPECT_TRUE(doc.SelectGroup("GR\xFC\xDF" "E"));  // ASCII letters ignore case, others not
  EXPECT_EQ(doc.ReadString("sch\xFC" "ssel"), "\xE9t\xE9");
  EXPECT_EQ(doc.ReadString("SCH\xDC" "SSEL", kDefault), kDefault);
  EXPECT_EQ(doc.ReadNumber("N", 0), 42);

  // Writing encodes both key and value. The group selected next is pending, so its header is added
  // at the end, also encoded, and the serialised text keeps the mark on its own line.
  doc.WriteString("Sch\xFC" "ssel", "\xFC");
  EXPECT_FALSE(doc.SelectGroup("\xC4rger"));
  doc.WriteString("\xE9", "caf\xE9");
  EXPECT_EQ(doc.Serialize(), kBom +
                                 "\r\n[Gr\xC3\xBC\xC3\x9F" "e]\r\nSch\xC3\xBC" "ssel = \xC3\xBC\r\n"
                                 "n = 42\r\n[\xC3\x84rger]\r\n\xC3\xA9 = caf\xC3\xA9\r\n");
  EXPECT_EQ(doc.ReadString("\xE9"), "caf\xE9");
  // Parsing the output again finds the new group and key, so writing and reading agree on the
  // encoding.
  IniDocument again = Parsed(doc.Serialize());
  EXPECT_TRUE(again.SelectGroup("\xC4rger"));
  EXPECT_EQ(again.ReadString("\xE9"), "caf\xE9");
}

// ---- Robustness ---------------------------------------------------------------------------

TEST(IniDocument, OddInputsParseAndRewriteStably) {
  // Inputs that strain the parser: a lone or partial mark, null bytes, empty headers and names,
  // stray brackets and equal signs, CR-only line ends, ten thousand repeated brackets or equal
  // signs, and invalid bytes after the mark.
  const std::string inputs[] = {
      "",
      kBom,
      "\xEF",
      "\xEF\xBB",
      std::string(1, '\0'),
      std::string("\0\0\0[\0]\0=\0\n", 10),
      "\r\r\r\n\n",
      "[",
      "]",
      "=",
      ";",
      "; ",
      "[]\n[]\n=\n",
      "[A]x]y\r" "k==v\r" ";;c\r",
      std::string(10000, '['),
      std::string(10000, '='),
      kBom + std::string(3000, '\x80'),
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input.substr(0, 40)));
    IniDocument doc = Parsed(input);
    doc.SelectGroup("");
    doc.ReadString("k");
    doc.WriteString("added", "1");
    // Serialising once normalises the text; parsing and serialising that again must give the same
    // bytes and keep the added key.
    std::string once = doc.Serialize();
    IniDocument again = Parsed(once);
    EXPECT_EQ(again.ReadString("added"), "1");
    EXPECT_EQ(again.Serialize(), once);
  }
}

TEST(IniDocument, MegabytesOfText) {
  std::string text;
  const int lines = 200000;
  // Group names G0 to G999 each repeat 200 times with one key per header; only the first [G999] is
  // searched, and it holds key999.
  for (int i = 0; i < lines; ++i) {
    std::string n = std::to_string(i);
    text += "[G" + std::to_string(i % 1000) + "]\nkey" + n + "=v" + n + "\n";
  }
  IniDocument doc = Parsed(text);
  EXPECT_TRUE(doc.SelectGroup("g999"));
  EXPECT_EQ(doc.ReadString("key999"), "v999");
  EXPECT_EQ(doc.ReadString("key1999", kDefault), kDefault);  // in the second [G999]
  // The change goes to the first [G999] and survives a round trip through Serialize and Parse.
  doc.WriteString("key999", "changed");
  IniDocument again = Parsed(doc.Serialize());
  again.SelectGroup("G999");
  EXPECT_EQ(again.ReadString("key999"), "changed");

  // One line of several megabytes without any line end.
  std::string longValue(4 << 20, 'x');
  // A value of four megabytes with no line end is read whole.
  IniDocument single = Parsed("k=" + longValue);
  EXPECT_EQ(single.ReadString("k"), longValue);
}

}  // namespace
