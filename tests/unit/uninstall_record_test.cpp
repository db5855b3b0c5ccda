// The uninstaller's inputs read without the system: the record uninstall.dat, the product's file
// list uninstall.lst and the switches of the uninstaller and its working copy.
#include "core/uninstall_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/product_list.h"
#include "core/uninstall_command_line.h"
#include "core/uninstall_exit_codes.h"

namespace {

// Task3 is missing, Task2 is empty and Task6 lies beyond Number = 5, which the first test relies
// on; Mutex holds two texts joined by "|".
const char kRecord[] =
    "[Settings]\r\nProgDir = C:\\Program Files\\Tool\\\r\nProgExe = bin\\Tool.exe\r\n"
    "GUID = {1234}\r\nProgLink = Tool\r\nStartMenu = C:\\Menu\\Tool\\\r\n"
    "DesktopIcon = C:\\Desk\\Tool.lnk\r\nLoginAdmin = 1\r\n"
    "[Language]\r\nTitel = Deinstallation\r\nMsg = Wird entfernt\r\nDelAll = Alles loeschen\r\n"
    "Mutex = Erst '$Titel' schliessen|Dann OK\r\nLogon = Als Administrator\r\nLogin = Anmelden\r\n"
    "RQ_Msg = Falsch\r\n"
    "[StartMenu]\r\nProgram = C:\\Menu\\Tool\\Tool.lnk\r\nUninstall = C:\\Menu\\Tool\\Weg.lnk\r\n"
    "[StartProg]\r\nBeforeUninst = before.exe\r\nBeforeParam = -b\r\nAfterUninst = after.exe\r\n"
    "AfterParam = -a\r\n"
    "[UserTask]\r\nNumber = 5\r\nTask1 = 0|C:\\Desk\\A.lnk\r\nTask2 = \r\n"
    "Task4 = 6|2147483649|Software\\X|V\r\nTask5 = 10|kvx|Tool.exe\r\nTask6 = 5|beyond\r\n";

// Parses text into a fresh IniDocument returned by value.
IniDocument Parsed(const std::string& text) {
  IniDocument document;
  document.Parse(text);
  return document;
}

// startMenuLinks is indexed by slot: Program fills slot 0 and Uninstall slot 5, while slot 1 shows
// that a slot without a key stays empty.
TEST(UninstallRecord, ReadsEveryGroupAndTheTasksUpToNumber) {
  IniDocument record = Parsed(kRecord);
  UninstallData data;
  ASSERT_TRUE(ReadUninstallData(record, data));
  EXPECT_EQ(data.progDir, "C:\\Program Files\\Tool\\");
  EXPECT_EQ(data.progExe, "bin\\Tool.exe");
  EXPECT_EQ(data.guid, "{1234}");
  EXPECT_EQ(data.progLink, "Tool");
  EXPECT_EQ(data.startMenu, "C:\\Menu\\Tool\\");
  EXPECT_EQ(data.desktopIcon, "C:\\Desk\\Tool.lnk");
  EXPECT_TRUE(data.loginAdmin);
  EXPECT_EQ(data.startMenuLinks[0], "C:\\Menu\\Tool\\Tool.lnk");
  EXPECT_EQ(data.startMenuLinks[1], "");
  EXPECT_EQ(data.startMenuLinks[5], "C:\\Menu\\Tool\\Weg.lnk");
  EXPECT_EQ(data.beforeUninst, "before.exe");
  EXPECT_EQ(data.beforeParam, "-b");
  EXPECT_EQ(data.afterUninst, "after.exe");
  EXPECT_EQ(data.afterParam, "-a");
  // Empty and missing tasks are left out; a task beyond Number is not the record's.
  EXPECT_EQ(data.tasks, (std::vector<std::string>{"0|C:\\Desk\\A.lnk", "6|2147483649|Software\\X|V",
                                                  "10|kvx|Tool.exe"}));
}

// ProgDir under [Settings] is required; empty text, binary junk, a missing or empty ProgDir, a key
// before any group or one in another group all fail.
TEST(UninstallRecord, WithoutAProgramDirectoryThereIsNoRecord) {
  const std::string cases[] = {
      "",
      std::string("\0\x01\xff[\r\n=\0\0==\r\r[[]\x1a", 17) + std::string(3000, '|'),
      "[Settings]\r\nProgExe = Tool.exe\r\n",
      "[Settings]\r\nProgDir =\r\n",
      "ProgDir = C:\\Tool\\\r\n",
      "[Other]\r\nProgDir = C:\\Tool\\\r\n",
  };
  for (const std::string& text : cases) {
    IniDocument record = Parsed(text);
    UninstallData data;
    data.progDir = "left over";
    EXPECT_FALSE(ReadUninstallData(record, data)) << text;
    EXPECT_EQ(data.progDir, "") << "nothing of an earlier read stays";
  }
  // LoginAdmin counts only as exactly 1; a Number beyond 16 bits keeps its low bits.
  IniDocument odd = Parsed("[Settings]\r\nProgDir=C:\\T\\\r\nLoginAdmin=2\r\n"
                           "[UserTask]\r\nNumber=65537\r\nTask1=1|x\r\nTask2=1|y\r\n");
  UninstallData data;
  ASSERT_TRUE(ReadUninstallData(odd, data));
  EXPECT_FALSE(data.loginAdmin);
  // 65537 keeps its low 16 bits, so Number reads as 1 and only Task1 is taken even though Task2
  // exists.
  EXPECT_EQ(data.tasks, std::vector<std::string>{"1|x"});
}

// LanguageFromRecord copies the record's language texts into a separate document;
// ResetInterfaceTexts restores the built-in texts for product "Tool" before ReadInterfaceTexts
// overlays them.
TEST(UninstallRecord, LanguageTextsBecomeInterfaceTexts) {
  IniDocument record = Parsed(kRecord);
  IniDocument language;
  LanguageFromRecord(record, language);
  ResetInterfaceTexts("Tool", "");
  ReadInterfaceTexts(language);
  EXPECT_EQ(Text("Uninstaller", "Titel"), "Deinstallation");
  EXPECT_EQ(Text("Uninstaller", "Msg"), "Wird entfernt");
  EXPECT_EQ(Text("Uninstaller", "DelAll"), "Alles loeschen");
  // Mutex is split at "|" into RQ4_Msg and RQ4_Msg2, and Logon, Login and RQ_Msg land under other
  // sections and keys, so record keys and interface keys differ.
  EXPECT_EQ(Text("Requester", "RQ4_Msg"), "Erst '$Titel' schliessen");
  EXPECT_EQ(Text("Requester", "RQ4_Msg2"), "Dann OK");
  EXPECT_EQ(Text("LoginAdmin", "Window"), "Als Administrator");
  EXPECT_EQ(Text("Buttons", "Login"), "Anmelden");
  EXPECT_EQ(Text("Requester", "RQ7_Msg"), "Falsch");
  // Texts the record lacks keep the built-in English.
  EXPECT_EQ(Text("Uninstaller", "Error"), "Uninstalling Program Not possible.");
  EXPECT_EQ(Text("LoginAdmin", "User"), "Username:");

  // A record without its language group leaves every default, the product name in RQ4_Msg too.
  IniDocument bare = Parsed("[Settings]\r\nProgDir=C:\\T\\\r\n");
  // The same language document is reused, so the bare record must empty it; otherwise Titel would
  // still read Deinstallation.
  LanguageFromRecord(bare, language);
  ResetInterfaceTexts("Tool", "");
  ReadInterfaceTexts(language);
  EXPECT_EQ(Text("Uninstaller", "Titel"), "uninstall Program");
  // The default text names the product passed to ResetInterfaceTexts.
  EXPECT_EQ(Text("Requester", "RQ4_Msg"), "Close Program 'Tool' first!");
}

// Lines ending in a backslash are folders, listed deepest first. Blank lines, whether ended by
// CRLF or a lone LF, are dropped, and a last line without a newline is kept. Unsafe lines are
// counted, not kept; here there are five: the parent step, the drive path, the rooted path, the
// double climb and the stream.
TEST(ProductList, LinesFoldersDeepestFirstAndUnsafeLinesCounted) {
  std::string text =
      "app.exe\r\nhelp\\\r\nhelp\\images\\\r\nhelp\\images\\window.bmp\n\r\n\r\n"
      "help\\DemoApp.txt\r\n..\\outside.txt\r\nC:\\Windows\\win.ini\r\n\\root.txt\r\n"
      "help\\..\\..\\x\r\nstream.txt:x\r\nlast.txt";
  ProductList list = ParseProductList(text);
  EXPECT_EQ(list.files, (std::vector<std::string>{"app.exe", "help\\images\\window.bmp",
                                                  "help\\DemoApp.txt", "last.txt"}));
  EXPECT_EQ(list.folders, (std::vector<std::string>{"help\\images\\", "help\\"}));
  EXPECT_EQ(list.unsafe, 5);

  // What kvpack writes reads back as the same names.
  std::vector<std::string> names = {"a.txt", "b\\", "b\\c.txt", "r\xE9sum\xE9.txt"};
  ProductList again = ParseProductList(ProductListText(names));
  EXPECT_EQ(again.files, (std::vector<std::string>{"a.txt", "b\\c.txt", "r\xE9sum\xE9.txt"}));
  EXPECT_EQ(again.folders, std::vector<std::string>{"b\\"});
  EXPECT_EQ(again.unsafe, 0);
  EXPECT_EQ(ParseProductList("").files.size(), 0u);
}

// Only an exact /Q, in either case, sets quiet; /Quiet does not. /FROM, /PARENT and /RESULT carry
// the working copy's values, and path pieces before the switches are ignored.
TEST(UninstallSwitches, QuietAndTheWorkingCopysValues) {
  struct Case {
    std::string arguments;
    bool quiet;
    std::string from;
    uint32_t parent, result;
  } cases[] = {
      {"", false, "", 0, 0},
      {" /Q", true, "", 0, 0},
      {" /q", true, "", 0, 0},
      {" /Quiet", false, "", 0, 0},
      // An unquoted path with blanks in front of the switches, as the programs list may start it.
      {" Files\\Tool\\uninstall.exe /Q", true, "", 0, 0},
      {" \"/FROM=C:\\Program Files\\Tool\\uninstall.exe\" /PARENT=12 /RESULT=34", false,
       "C:\\Program Files\\Tool\\uninstall.exe", 12, 34},
      {" /Q /from=C:\\T\\u.exe /parent=7 /result=8", true, "C:\\T\\u.exe", 7, 8},
  };
  for (const Case& c : cases) {
    UninstallCommandLine line = ParseUninstallCommandLine(c.arguments);
    EXPECT_EQ(line.quiet, c.quiet) << c.arguments;
    EXPECT_EQ(line.from, c.from) << c.arguments;
    EXPECT_EQ(line.parent, c.parent) << c.arguments;
    EXPECT_EQ(line.result, c.result) << c.arguments;
  }
  // UninstallCopyArguments and ParseUninstallCommandLine must round-trip, including a path with a
  // blank and a result of 4000000000, above the signed 32-bit range.
  for (bool quiet : {false, true}) {
    std::string arguments =
        UninstallCopyArguments(quiet, "C:\\Program Files\\Tool\\uninstall.exe", 44, 4000000000u);
    UninstallCommandLine line = ParseUninstallCommandLine(arguments);
    EXPECT_EQ(line.quiet, quiet);
    EXPECT_EQ(line.from, "C:\\Program Files\\Tool\\uninstall.exe");
    EXPECT_EQ(line.parent, 44u);
    EXPECT_EQ(line.result, 4000000000u);
  }
}

// Leftovers decide first: any leftover gives kUninstallIncomplete whatever was skipped, and only a
// complete removal reports skipped unsafe entries.
TEST(UninstallExitCodes, LeftOversCountBeforeSkippedEntries) {
  EXPECT_EQ(RemovalExitCode(false, false), kUninstallRemoved);
  EXPECT_EQ(RemovalExitCode(false, true), kUninstallUnsafeSkipped);
  EXPECT_EQ(RemovalExitCode(true, false), kUninstallIncomplete);
  EXPECT_EQ(RemovalExitCode(true, true), kUninstallIncomplete);
}

}  // namespace
