/*
 * Tests the splitting of user task lines into numbered fields and numbers, the checks on task
 * paths and names, and the building of task record texts.
 */
#include "core/user_task.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fields are numbered from 1 and split at every "|". Field 0, fields beyond the last and empty
// fields all read as empty, and blanks around a field are kept.
TEST(UserTaskFields, SplitsAtSeparatorsAndGivesEmptyForMissingFields) {
  struct Case {
    std::string line;
    int k;
    std::string field;
  } cases[] = {
      {"0|App|App.exe|0|icon.ico|-x", 1, "0"},
      {"0|App|App.exe|0|icon.ico|-x", 2, "App"},
      {"0|App|App.exe|0|icon.ico|-x", 6, "-x"},
      {"0|App|App.exe|0|icon.ico|-x", 7, ""},
      {"0|App|App.exe|0|icon.ico|-x", 0, ""},
      {"5||src", 2, ""},
      {"5||src", 3, "src"},
      {"5||src|", 4, ""},
      {"", 1, ""},
      {"|||", 4, ""},
      {"  7  | a b |", 2, " a b "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TaskField(c.line, c.k), c.field) << c.line << " field " << c.k;
    // ParseUserTask holds only fields 1 to kTaskFieldCount, so it is compared only inside that
    // range, while TaskField takes any index.
    if (c.k >= 1 && c.k <= kTaskFieldCount)
      EXPECT_EQ(ParseUserTask(c.line).field[c.k], c.field) << c.line << " field " << c.k;
  }
}

// With 5000 separators every kept field from 2 on is empty and the tail falls beyond them; the
// type still comes from field 1.
TEST(UserTaskFields, AbsurdLinesKeepOnlyTheFirstSevenFields) {
  std::string many(5000, '|');
  UserTask task = ParseUserTask("6" + many + "tail");
  EXPECT_EQ(task.type, 6);
  for (int k = 2; k <= kTaskFieldCount; ++k) EXPECT_EQ(task.field[k], "");

  std::string line = "1|a|b|c|d|e|f|g|h|i";
  task = ParseUserTask(line);
  // field[7] is "f", the seventh field, and TaskField still reaches the ninth, "h".
  EXPECT_EQ(task.field[7], "f");
  EXPECT_EQ(TaskField(line, 9), "h");

  task = ParseUserTask("");
  EXPECT_EQ(task.type, 0);  // an empty field 1 reads as 0, as atoi does; callers skip empty lines
}

// TaskNumber8 reads like atoi, skipping leading blanks and stopping at the first non-digit. It
// wraps modulo 2^32 and keeps the low byte as signed: 257 gives 1, 255 gives -1, 128 gives -128
// and 4294967306 (2^32 + 10) gives 10.
TEST(UserTaskNumbers, LowEightBitsSignedOfAModulo32BitDecimal) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"0", 0},          {"10", 10},         {"11", 11},        {"256", 0},
      {"257", 1},        {"-1", -1},         {"255", -1},       {"128", -128},
      {"127", 127},      {" \t9x", 9},       {"+4", 4},         {"abc", 0},
      {"", 0},           {"4294967296", 0},  {"4294967306", 10},
  };
  for (const Case& c : cases) EXPECT_EQ(TaskNumber8(c.text), c.value) << c.text;

  // 10^23 + 10 keeps the low byte of 10^23 mod 2^32 plus 10: digits beyond 32 bits only wrap.
  std::string huge = "1" + std::string(23, '0');
  std::string hugePlusTen = "1" + std::string(21, '0') + "10";
  // Only the difference is checked, so the test holds whatever the low byte of 10^23 is.
  EXPECT_EQ(static_cast<int8_t>(TaskNumber8(hugePlusTen) - TaskNumber8(huge)), 10);
}

// TaskRootKey parses signed decimal modulo 2^32, so -2147483647 and 2147483649 give the same
// value. IsPredefinedRootKey accepts 0x80000000 to 0x80000003 and 0x80000005, and rejects
// 0x80000004, 0x80000006 and values below that range.
TEST(UserTaskNumbers, RootKeysWrapModulo32Bits) {
  EXPECT_EQ(TaskRootKey("2147483649"), 0x80000001u);
  EXPECT_EQ(TaskRootKey("-2147483647"), 0x80000001u);
  EXPECT_EQ(TaskRootKey("2147483650"), 0x80000002u);
  EXPECT_EQ(TaskRootKey("-2147483646"), 0x80000002u);
  EXPECT_EQ(TaskRootKey("2147483648"), 0x80000000u);
  EXPECT_EQ(TaskRootKey("6442450945"), 0x80000001u);  // 2^32 + 2147483649

  for (uint32_t root : {0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u, 0x80000005u})
    EXPECT_TRUE(IsPredefinedRootKey(root)) << root;
  for (uint32_t root : {0u, 4u, 0x7FFFFFFFu, 0x80000004u, 0x80000006u, 0xFFFFFFFFu})
    EXPECT_FALSE(IsPredefinedRootKey(root)) << root;
}

// The low 16 bits are kept as signed: 65541 gives 5, 32768 gives -32768 and 65535 gives -1.
TEST(UserTaskNumbers, TaskCountKeepsLow16BitsSigned) {
  EXPECT_EQ(TaskCount(0), 0);
  EXPECT_EQ(TaskCount(12), 12);
  EXPECT_EQ(TaskCount(-3), -3);
  EXPECT_EQ(TaskCount(65536 + 5), 5);
  EXPECT_EQ(TaskCount(32768), -32768);
  EXPECT_EQ(TaskCount(65535), -1);
}

// The suffix is added unless the last four characters are exactly ".lnk", compared
// case-sensitively. So "App.LNK" and a name with a trailing blank get another .lnk, and an empty
// name becomes ".lnk".
TEST(UserTaskNames, LnkSuffixOnlyWhenTheLastFourCharactersDiffer) {
  struct Case {
    const char* name;
    const char* link;
  } cases[] = {
      {"App", "App.lnk"},         {"App.lnk", "App.lnk"},     {"App.LNK", "App.LNK.lnk"},
      {"Sub\\App", "Sub\\App.lnk"}, {"", ".lnk"},             {"lnk", "lnk.lnk"},
      {".lnk", ".lnk"},           {"App.lnk ", "App.lnk .lnk"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithLnkSuffix(c.name), c.link) << c.name;
}

// Exactly two percent signs count; one or four do not.
TEST(UserTaskNames, PlaceholderNeedsExactlyTwoPercentSigns) {
  EXPECT_TRUE(HasPlaceholder("%ProgramFiles%App.exe"));
  EXPECT_TRUE(HasPlaceholder("%x%"));
  EXPECT_FALSE(HasPlaceholder("App.exe"));
  EXPECT_FALSE(HasPlaceholder("50%.exe"));
  EXPECT_FALSE(HasPlaceholder("%a%%b%"));
}

// Components of dots and blanks such as "..", "...", ".. " and ". ." are refused, while "." alone
// and dots inside a name pass; 260 characters or more fail.
TEST(UserTaskNames, UnsafePathsAreRecognised) {
  struct Case {
    std::string path;
    bool safe;
  } cases[] = {
      {"App.ini", true},
      {"sub\\App.ini", true},
      {"C:\\Program Files\\App\\a..b.txt", true},
      {".\\App.ini", true},
      {"..\\App.ini", false},
      {"sub\\..\\..\\App.ini", false},
      {"sub/../App.ini", false},
      {"C:\\App\\..", false},
      {"sub\\...\\x", false},
      {"sub\\.. \\x", false},
      {"sub\\. .\\x", false},
      {std::string(259, 'a'), true},
      {std::string(260, 'a'), false},
      {std::string(300, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeTaskPath(c.path), c.safe) << c.path;
}

// Records join the type number and fields with "|". The registry root is written as unsigned
// decimal even when parsed from negative text, and an empty value name leaves a trailing "|".
TEST(UserTaskRecords, RecordTextsPerType) {
  EXPECT_EQ(TaskRecord(kTaskDesktopLink, "C:\\Desk\\App.lnk"), "0|C:\\Desk\\App.lnk");
  EXPECT_EQ(TaskRecord(kTaskCopyFile, "a.txt"), "5|a.txt");
  EXPECT_EQ(RegistryTaskRecord(TaskRootKey("-2147483647"), "Software\\X", "Name"),
            "6|2147483649|Software\\X|Name");
  EXPECT_EQ(RegistryTaskRecord(TaskRootKey("2147483649"), "Software\\X", ""),
            "6|2147483649|Software\\X|");
  EXPECT_EQ(TaskRecord(kTaskSystemFile, "C:\\windows\\system32\\", "C:\\P\\a.ocx"),
            "9|C:\\windows\\system32\\|C:\\P\\a.ocx");
  EXPECT_EQ(TaskRecord(kTaskAssociation, "txt", "App.exe"), "10|txt|App.exe");
}

// UpdaterFileName keeps any folder part and replaces everything from the first dot with .upd. An
// absolute, rooted, drive-relative or colon-holding name gives empty, meaning no copy.
TEST(UserTaskRecords, UpdaterFileAndProgLinkFallback) {
  struct Case {
    const char* languageFile;
    const char* updater;  // relative to the temporary folder; empty: no copy
  } cases[] = {
      {"English.lng", "English.upd"},
      {"German.v2.lng", "German.upd"},
      {"Plain", "Plain.upd"},
      {"", ""},
      {"lng\\B.lng", "lng\\B.upd"},
      {"lng/sub/B.lng", "lng/sub/B.upd"},
      // Cut at the first ".", so a step upwards ends the name before it leaves the folder.
      {"..\\B.lng", ".upd"},
      {"lng\\..\\..\\B.lng", "lng\\.upd"},
      {"C:\\Vendor\\B.lng", ""},
      {"C:B.lng", ""},
      {"\\Windows\\B.lng", ""},
      {"\\\\server\\share\\B.lng", ""},
      {"/etc/B.lng", ""},
      {"B:stream.lng", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UpdaterFileName(c.languageFile), c.updater) << c.languageFile;
  // ProgLinkFallback drops everything from the first dot of the name and keeps the folder part:
  // "bin\Tool.cfg.exe" gives "bin\Tool".
  EXPECT_EQ(ProgLinkFallback("App.exe"), "App");
  EXPECT_EQ(ProgLinkFallback("bin\\Tool.cfg.exe"), "bin\\Tool");
  EXPECT_EQ(ProgLinkFallback("NoDot"), "NoDot");
  EXPECT_EQ(ProgLinkFallback(""), "");
}

}  // namespace
