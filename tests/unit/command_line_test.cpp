/*
 * Checks the switch parser with a table of command lines and the fields each must yield, then with
 * task-selector numbers far beyond any integer type, a 100000-character folder, and the stripping
 * of the program name from a full command line. Each case is run under SCOPED_TRACE, so a failure
 * names the input that caused it.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SwitchCase {
  const char* arguments;
  bool quiet;
  const char* programDir;
  const char* startMenu;
  // The expected value is signed 8-bit: 255 reads as -1, 128 as -128 and 257 as 1.
  int taskSelector;
};

// As the rows show, switch letters ignore case, any character after the letter separates it from
// the value, a later switch replaces an earlier one, and /R without digits gives 0 while the
// default is 1. 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits and stays 1 in 8.
const SwitchCase kSwitchCases[] = {
    {"", false, "", "", 1},
    {"   ", false, "", "", 1},
    {"/Q", true, "", "", 1},
    {"/q", true, "", "", 1},
    {"/Quiet", true, "", "", 1},
    {"/X /Y:1 Q -Q / q", false, "", "", 1},
    {"/p=C:\\Tools\\", false, "C:\\Tools\\", "", 1},
    {"/P", false, "", "", 1},
    {"/P:", false, "", "", 1},
    {"/Pxabc", false, "abc", "", 1},  // the third character only separates
    {"/S:Vendor\\Tool", false, "", "Vendor\\Tool", 1},
    {"/s=x", false, "", "x", 1},
    {"\"/P:C:\\Program Files\\Tool\"", false, "C:\\Program Files\\Tool", "", 1},
    {"/P:C:\\Program Files\\Tool", false, "C:\\Program", "", 1},
    {"\"/P:C:\\Open End", false, "C:\\Open End", "", 1},  // unterminated quote runs to the end
    {"\"/P:a b\"/Q", true, "a b", "", 1},                 // the closing quote ends the argument
    {"/P:a\"b", false, "a\"b", "", 1},                    // quote inside an argument is kept
    {"/P:first /P:second", false, "second", "", 1},
    {"  /Q   /S=a\t/R:3  ", true, "", "a", 3},
    {"/Q \"\" /P:late /R:3", true, "", "", 1},  // the empty argument ends the scan
    {"\"\" /Q", false, "", "", 1},
    {"/R:0", false, "", "", 0},
    {"/R:2", false, "", "", 2},
    {"/r=3", false, "", "", 3},
    {"/R:257", false, "", "", 1},
    {"/R:255", false, "", "", -1},
    {"/R:128", false, "", "", -128},
    {"/R:-1", false, "", "", -1},
    {"/R:+4", false, "", "", 4},
    {"/R:12x", false, "", "", 12},
    {"/R:abc", false, "", "", 0},
    {"/R", false, "", "", 0},
    {"/R:", false, "", "", 0},
    {"\"/R: \t7\"", false, "", "", 7},
    {"/R:4294967297", false, "", "", 1},  // wraps in 32 bits first, then 8
    {"/R:2 /R:3", false, "", "", 3},
};

TEST(CommandLine, SwitchTable) {
  for (const SwitchCase& c : kSwitchCases) {
    SCOPED_TRACE(c.arguments);
    CommandLine cl = ParseCommandLine(c.arguments);
    EXPECT_EQ(cl.quiet, c.quiet);
    EXPECT_EQ(cl.programDir, c.programDir);
    EXPECT_EQ(cl.startMenu, c.startMenu);
    EXPECT_EQ(cl.taskSelector, c.taskSelector);
  }
}

// The low 8 bits of a decimal number of any length are the number modulo 256, which can be
// worked out digit by digit without ever holding the number.
int LowByteOfDecimal(const std::string& digits) {
  // For "300": 3, then 30, then 300 % 256 = 44. For "255" the int8_t cast turns 255 into -1,
  // matching the table.
  int rest = 0;
  for (char d : digits) rest = (rest * 10 + (d - '0')) % 256;
  return static_cast<int8_t>(static_cast<uint8_t>(rest));
}

TEST(CommandLine, HugeTaskSelectorKeepsLowByte) {
  const std::string numbers[] = {"99999999999999999999", "18446744073709551617",
                                 "340282366920938463463374607431768211713", std::string(5000, '9'),
                                 "1" + std::string(300, '0') + "3"};
  for (const std::string& digits : numbers) {
    // Only the first 40 digits are traced, so the 5000-digit case keeps the failure message short.
    SCOPED_TRACE(digits.substr(0, 40));
    EXPECT_EQ(ParseCommandLine("/R:" + digits).taskSelector, LowByteOfDecimal(digits));
  }
}

TEST(CommandLine, LongValuesAreKeptWhole) {
  // A folder of over 100000 characters shows that no length limit cuts the value.
  std::string dir = "C:\\" + std::string(100000, 'd') + "\\";
  CommandLine cl = ParseCommandLine("/Q \"/P:" + dir + "\" /S:x");
  EXPECT_TRUE(cl.quiet);
  EXPECT_EQ(cl.programDir, dir);
  EXPECT_EQ(cl.startMenu, "x");
}

// A quoted program name ends at its closing quote even with no blank after it, and the rest is
// returned as it stands. An unquoted one ends at the first blank or tab, which stays in the
// result. Leading blanks are skipped, and an unterminated quote swallows the whole line.
TEST(CommandLine, ProgramNameIsStripped) {
  struct Case {
    const char* full;
    const char* arguments;
  } cases[] = {
      {"\"C:\\Some Dir\\setup.exe\" /Q", " /Q"},
      {"\"C:\\Some Dir\\setup.exe\"/Q", "/Q"},
      {"setup.exe /R:2 /S:x", " /R:2 /S:x"},
      {"  setup.exe\t/Q", "\t/Q"},
      {"setup.exe", ""},
      {"\"C:\\unterminated /Q", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(ArgumentsAfterProgramName(c.full), c.arguments);
  }
}

TEST(CommandLine, SwitchLookalikesInTheProgramPathAreNotRead) {
  CommandLine cl =
      ParseCommandLine(ArgumentsAfterProgramName("\"C:\\dir /Q\\setup.exe\" /R:2 /P:\"x\""));
  EXPECT_FALSE(cl.quiet);
  EXPECT_EQ(cl.taskSelector, 2);
  EXPECT_EQ(cl.programDir, "\"x\"");
}

}  // namespace
