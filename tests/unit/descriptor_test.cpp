/*
 * Checks how setup.ini text becomes a SetupDescriptor. The first pass reads the settings, info,
 * task and user-task keys. The second pass reads the folder and task keys. It then derives the
 * program directory, start-menu folder and desktop choice from saved settings, switches and a
 * folder lookup. A third read refreshes the progress lines and the link name at install time. The
 * helpers parse text into an IniDocument and always run the first pass before the second, which
 * uses the title read earlier, for example as the default link name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/ini_document.h"

namespace {
// Gives a fixed folder for each of the two folder kinds the tests use and an empty string for any
// other kind, so every expected directory below can be written out in full.
std::string Folders(int kind) {
  switch (kind) {
    case kFolderProgramFiles: return "C:\\Program Files\\";
    case kFolderAppData: return "C:\\Users\\u\\AppData\\";
    default: return {};
  }
}

IniDocument Doc(std::string_view text) {
  IniDocument doc;
  doc.Parse(text);
  return doc;
}

SetupDescriptor FirstPass(std::string_view text) {
  IniDocument doc = Doc(text);
  SetupDescriptor setup;
  ReadFirstPass(doc, setup);
  return setup;
}

// Runs both passes on one document. saved holds the settings of an earlier install, and p and s go
// on to the second pass as the program-directory and start-menu switches, which win over saved
// values in the second-pass test.
SetupDescriptor BothPasses(std::string_view text, const InstallSettings& saved = {},
                           std::string_view p = {}, std::string_view s = {}) {
  IniDocument doc = Doc(text);
  SetupDescriptor setup;
  ReadFirstPass(doc, setup);
  ReadSecondPass(doc, setup, saved, p, s, Folders);
  return setup;
}

TEST(DescriptorFirstPass, ReadsEveryKeyOfItsGroups) {
  // The group is named "settings" in lower case and still found, values lose their surrounding
  // blanks and tabs, and the language list is kept raw, trailing bar included.
  SetupDescriptor d = FirstPass(
      "[settings]\nlanguage = German.lng#7|English.lng#9|\nProgExe=bin\\tool.exe\nSplit=1\n"
      "[Info]\nTitel =  My Tool \nVersion=1.2\nGUID={ABC}\nPrgSize=12 MB\nPrgFlag=0\n"
      "[Task]\nMutexString =   ToolMutex  \t\n"
      "[UserTask]\nBeforeSetup=b.exe\nBeforeParam=-b\nWhileSetup=w.exe\nWhileParam=-w\n"
      "AfterSetup=a.exe\nAfterParam=-a\nUninst1Prog=u1.exe\nUninst1Param=-1\n"
      "Uninst2Prog=u2.exe\nUninst2Param=-2\n");
  EXPECT_EQ(d.language, "German.lng#7|English.lng#9|");
  EXPECT_EQ(d.progExe, "bin\\tool.exe");
  EXPECT_EQ(d.split, 1);
  EXPECT_EQ(d.titel, "My Tool");
  EXPECT_EQ(d.version, "1.2");
  EXPECT_EQ(d.guid, "{ABC}");
  EXPECT_EQ(d.prgSize, "12 MB");
  EXPECT_EQ(d.prgFlag, 0);
  EXPECT_EQ(d.mutexString, "ToolMutex");
  EXPECT_EQ(d.beforeSetup + d.beforeParam + d.whileSetup + d.whileParam, "b.exe-bw.exe-w");
  EXPECT_EQ(d.afterSetup + d.afterParam, "a.exe-a");
  EXPECT_EQ(d.uninst1Prog + d.uninst1Param + d.uninst2Prog + d.uninst2Param,
            "u1.exe-1u2.exe-2");
}

TEST(DescriptorFirstPass, MissingKeysAndGroupsKeepDefaults) {
  // The three texts are nothing at all, the keys under another group, and a Titel line that sits
  // before any header and so belongs to the leading section, not to [Info].
  for (std::string_view text : {std::string_view(""), std::string_view("[Other]\nTitel=x\n"),
                                std::string_view("Titel=leading section\n[Info]\n")}) {
    SetupDescriptor d = FirstPass(text);
    // The default title is the literal "--- unkown ---", which the second-pass tests also expect
    // as the default link name.
    EXPECT_EQ(d.titel, "--- unkown ---");
    EXPECT_EQ(d.prgFlag, 1);
    EXPECT_EQ(d.split, 0);
    EXPECT_TRUE(d.language.empty() && d.guid.empty() && d.beforeSetup.empty());
  }
  // A document that never held a file (nothing could be opened) reads as defaults too.
  IniDocument closed;
  SetupDescriptor d;
  ReadFirstPass(closed, d);
  EXPECT_EQ(d.titel, "--- unkown ---");
  EXPECT_EQ(d.prgFlag, 1);
}

TEST(DescriptorFirstPass, PresentKeysWithEmptyValuesReadEmptyOrZero) {
  // Split has no "=" at all and still counts as present, with an empty value.
  SetupDescriptor d = FirstPass("[Info]\nTitel=\nPrgFlag=\n[Settings]\nSplit\n");
  EXPECT_EQ(d.titel, "");
  EXPECT_EQ(d.prgFlag, 0);  // not its default of 1
  EXPECT_EQ(d.split, 0);
}

TEST(DescriptorFirstPass, NumbersReadAsAtoiDoes) {
  struct Case {
    const char* value;
    int32_t prgFlag;
    bool split;  // 8-bit: only the low byte counts
  };
  // Both keys get the same text, parsed as atoi does: leading blanks and a sign are taken, digits
  // stop at the first other character, and "0x10" reads 0. Results keep only their low 32 bits, so
  // 4294967297, which is 2^32 + 1, gives 1; Split then keeps only its low byte, so 256 reads 0 and
  // 257 reads 1.
  const Case cases[] = {
      {"0", 0, false},         {"1", 1, true},           {"abc", 0, false},
      {"  12x", 12, true},     {"-3", -3, true},         {"+7", 7, true},
      {"256", 256, false},     {"257", 257, true},       {"4294967297", 1, true},
      {"99999999999999999999", static_cast<int32_t>(1661992959u), true},
      {"- 1", 0, false},       {"0x10", 0, false},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    SetupDescriptor d =
        FirstPass("[Info]\nPrgFlag=" + value + "\n[Settings]\nSplit=" + value + "\n");
    EXPECT_EQ(d.prgFlag, c.prgFlag) << c.value;
    EXPECT_EQ(d.split != 0, c.split) << c.value;
  }
}

TEST(DescriptorDerived, ProductSubfolderIsTheLastComponent) {
  // With exactly two percent signs, everything up to the second one is dropped; then one trailing
  // backslash is removed and the text after the last backslash is the subfolder. So
  // "C:\\Apps\\Tool\\\\" loses only one of its two backslashes and ends in an empty component, and
  // "C:\\" gives "C:".
  const std::pair<const char*, const char*> cases[] = {
      {"%ProgramFiles%\\Vendor\\Tool", "Tool"},
      {"C:\\Apps\\Tool\\", "Tool"},
      {"Tool", "Tool"},
      {"Tool\\", "Tool"},
      {"%ProgramFiles%Tool", "Tool"},
      {"%ProgramFiles%", ""},
      {"C:\\Apps\\Tool", "Tool"},
      {"C:\\", "C:"},
      {"\\", ""},
      {"", ""},
      // Not exactly two percent signs: the whole value is taken apart.
      {"%A%\\%B%\\Tool", "Tool"},
      {"50%\\Tool", "Tool"},
      {"%A%B%C", "%A%B%C"},
      {"C:\\Apps\\Tool\\\\", ""},
  };
  for (auto [value, subfolder] : cases) EXPECT_EQ(ProductSubfolder(value), subfolder) << value;
}

TEST(DescriptorDerived, ProgramDirectoryPrecedence) {
  struct Case {
    const char* programDirSwitch;
    const char* saved;
    const char* defaultDir;
    const char* expected;
  };
  // The switch wins over the saved directory, which wins over the descriptor default. A leading
  // %ProgramFiles% or %AppData% is replaced by the folder text as it stands, and a bare name is
  // put under the program-files folder. So "Own" becomes "C:\\Program Files\\Own" and an empty
  // default gives the folder itself, while "D:\\Tools\\Tool\\" stays as it is.
  const Case cases[] = {
      {"", "D:\\Tools\\Tool\\", "%ProgramFiles%Tool", "D:\\Tools\\Tool\\"},
      {"E:\\Own\\", "D:\\Tools\\Tool\\", "%ProgramFiles%Tool", "E:\\Own\\"},
      {"", "", "%ProgramFiles%Tool", "C:\\Program Files\\Tool"},
      {"", "", "Tool", "C:\\Program Files\\Tool"},
      {"", "", "%AppData%Tool\\", "C:\\Users\\u\\AppData\\Tool\\"},
      {"", "", "", "C:\\Program Files\\"},
      // Every source goes through the same expansion.
      {"Own", "", "Tool", "C:\\Program Files\\Own"},
      {"", "Saved", "Tool", "C:\\Program Files\\Saved"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgramDirectory(c.programDirSwitch, c.saved, c.defaultDir, Folders), c.expected)
        << c.programDirSwitch << "|" << c.saved << "|" << c.defaultDir;
}

TEST(DescriptorDerived, StartMenuFolderAndDesktopChoicePrecedence) {
  // Start-menu folder order is switch, then saved, then default, each taken only when not empty.
  EXPECT_EQ(StartMenuFolder("S\\", "Saved\\", "Default"), "S\\");
  EXPECT_EQ(StartMenuFolder("", "Saved\\", "Default"), "Saved\\");
  EXPECT_EQ(StartMenuFolder("", "", "Default"), "Default");
  EXPECT_EQ(StartMenuFolder("", "", "%Programs%X"), "%Programs%X");  // never expanded

  // The default is returned only for an empty saved text; any other text is read as a number, so
  // "abc" gives 0 and " 2" gives 2.
  const std::tuple<const char*, int32_t, int32_t> desktop[] = {
      {"0", 1, 0}, {"1", 0, 1}, {"", 1, 1}, {"", 0, 0}, {"abc", 1, 0}, {" 2", 0, 2}};
  for (auto [saved, def, expected] : desktop)
    EXPECT_EQ(DesktopIconChoice(saved, def), expected) << saved << " " << def;
}

TEST(DescriptorSecondPass, ReadsKeysAndDerivesProposals) {
  // The default directory's placeholder is followed by a backslash, and the folder text already
  // ends in one, so the expanded path holds a doubled backslash.
  const char* text =
      "[Info]\nTitel=Tool\nWeb=https://example.org\n"
      "[Settings]\nDefaultDir=%ProgramFiles%\\Vendor\\Tool\nNoCopyExt=ini|dat\n"
      "[StartMenue]\nDefaultDir=Vendor\\Tool\n"
      "[Task]\nDesktop=1\nProgParameter=-x\nStartProg=1\nReboot=256\nNoUninstall=1\n"
      "StartMenu=1\nScriptFile=post.vbs\n";
  SetupDescriptor d = BothPasses(text);
  EXPECT_EQ(d.web, "https://example.org");
  EXPECT_EQ(d.defaultDir, "%ProgramFiles%\\Vendor\\Tool");
  EXPECT_EQ(d.productSubfolder, "Tool");
  EXPECT_EQ(d.programDir, "C:\\Program Files\\\\Vendor\\Tool");
  EXPECT_EQ(d.noCopyExt, "ini|dat");
  EXPECT_EQ(d.startMenuDefaultDir, "Vendor\\Tool");
  EXPECT_EQ(d.startMenuFolder, "Vendor\\Tool");
  EXPECT_EQ(d.progLink, "Tool");  // defaults to the title
  EXPECT_EQ(d.desktop, 1);
  EXPECT_EQ(d.desktopIconChoice, 1);
  EXPECT_EQ(d.progParameter, "-x");
  EXPECT_NE(d.startProg, 0);
  EXPECT_EQ(d.reboot, 0);  // 256 keeps no bit in 8 bits
  EXPECT_NE(d.noUninstall, 0);
  EXPECT_NE(d.startMenu, 0);
  EXPECT_EQ(d.scriptFile, "post.vbs");

  // Saved settings win over the descriptor, the switches over both.
  InstallSettings saved{"D:\\Tools\\Tool\\", "Saved Menu\\", "0"};
  // The three saved fields are the install directory, the start-menu folder and the desktop
  // choice, in the order the assertions below check them.
  d = BothPasses(text, saved);
  EXPECT_EQ(d.programDir, "D:\\Tools\\Tool\\");
  EXPECT_EQ(d.startMenuFolder, "Saved Menu\\");
  EXPECT_EQ(d.desktopIconChoice, 0);
  d = BothPasses(text, saved, "E:\\P\\", "Switch Menu");
  EXPECT_EQ(d.programDir, "E:\\P\\");
  EXPECT_EQ(d.startMenuFolder, "Switch Menu");
  // An empty saved StartMenu (no entries were made last time) falls back to the descriptor.
  d = BothPasses(text, InstallSettings{"", "", ""});
  // Only a non-empty saved start-menu folder is taken, so the descriptor's default shows through
  // here.
  EXPECT_EQ(d.startMenuFolder, "Vendor\\Tool");
}

// Without a DefaultDir key the saved install directory becomes the default, so the subfolder and
// the program directory both come from it.
TEST(DescriptorSecondPass, SavedInstallDirIsTheDefaultOfDefaultDir) {
  InstallSettings saved{"D:\\Saved\\Tool\\", "", ""};
  SetupDescriptor d = BothPasses("[Info]\nTitel=T\n", saved);
  EXPECT_EQ(d.defaultDir, "D:\\Saved\\Tool\\");
  EXPECT_EQ(d.productSubfolder, "Tool");
  EXPECT_EQ(d.programDir, "D:\\Saved\\Tool\\");

  // With neither keys nor saved settings, every derived value falls back to its plain default: the
  // program-files folder, the default title as link name, and zero for each choice and flag.
  d = BothPasses("");
  EXPECT_EQ(d.defaultDir, "");
  EXPECT_EQ(d.programDir, "C:\\Program Files\\");
  EXPECT_EQ(d.progLink, "--- unkown ---");
  EXPECT_EQ(d.desktopIconChoice, 0);
  EXPECT_EQ(d.startProg | d.reboot | d.noUninstall | d.startMenu, 0);
}

// ReadInstallTimeValues reads ProgLink again instead of keeping what the record holds, and takes
// the title when the key is missing. Missing Date, Author and EMail overwrite earlier values with
// empty text.
TEST(DescriptorInstallTime, ReadsProgressLinesAndProgLinkAgain) {
  IniDocument doc = Doc(
      "[Info]\nTitel=Tool\nDate=2024-05-01\nAuthor=Ann\nEMail=ann@example.org\n"
      "[StartMenue]\nProgLink=Tool Link\n");
  SetupDescriptor d;
  ReadFirstPass(doc, d);
  d.progLink = "changed meanwhile";
  ReadInstallTimeValues(doc, d);
  EXPECT_EQ(d.date, "2024-05-01");
  EXPECT_EQ(d.author, "Ann");
  EXPECT_EQ(d.email, "ann@example.org");
  EXPECT_EQ(d.progLink, "Tool Link");

  IniDocument empty = Doc("[Info]\nTitel=Tool\n");
  ReadInstallTimeValues(empty, d);
  EXPECT_EQ(d.progLink, "Tool");
  EXPECT_EQ(d.date + d.author + d.email, "");
}

TEST(DescriptorBadInput, GarbageLongLinesAndAbsurdNumbersGiveValuesNotCrashes) {
  std::string garbage;
  // 7919 is odd, so i * 7919 mod 256 runs through every byte value in a fixed order, and the
  // garbage is the same on each run.
  for (int i = 0; i < 70000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  std::string longLine = "[Info]\nTitel=" + std::string(1 << 20, 'x') + "\nPrgFlag=" +
                         std::string(5000, '9') + "\n[Settings]\nDefaultDir=" +
                         std::string(100000, '%') + "\n";
  for (const std::string& text : {garbage, longLine, std::string("\0\0[Info\0]\0", 10)}) {
    SetupDescriptor d = BothPasses(text);
    EXPECT_FALSE(d.titel.empty());
    // Only the long-line text has a PrgFlag key; its 5000 nines read as some value other than 1,
    // while the other texts keep the default.
    EXPECT_EQ(d.prgFlag == 1, text != longLine);
  }
  SetupDescriptor d = BothPasses(longLine);
  EXPECT_EQ(d.titel.size(), size_t{1} << 20);
  // A hundred thousand percent signs are not exactly two, so the whole value is taken apart and,
  // holding no backslash, is itself the subfolder.
  EXPECT_EQ(d.productSubfolder, std::string(100000, '%'));
}

TEST(DescriptorRegistry, InstallSettingsKeyNamesTheProduct) {
  // The registry key is a fixed prefix followed by the GUID as given, even when the GUID is empty.
  EXPECT_EQ(InstallSettingsKey("{1234}"), "SOFTWARE\\Kestravon\\{1234}");
  EXPECT_EQ(InstallSettingsKey(""), "SOFTWARE\\Kestravon\\");
}
}  // namespace

namespace {
// Every value of the record, so that a test can tell which one a key changed.
std::vector<std::string> Values(const SetupDescriptor& d) {
  return {d.language, d.progExe, std::to_string(d.split), d.titel, d.version, d.guid, d.prgSize,
          std::to_string(d.prgFlag), d.mutexString, d.beforeSetup, d.beforeParam, d.whileSetup,
          d.whileParam, d.afterSetup, d.afterParam, d.uninst1Prog, d.uninst1Param, d.uninst2Prog,
          d.uninst2Param, d.web, d.defaultDir, d.noCopyExt, d.startMenuDefaultDir, d.progLink,
          std::to_string(d.desktop), d.progParameter, std::to_string(d.startProg),
          std::to_string(d.reboot), std::to_string(d.noUninstall), std::to_string(d.startMenu),
          d.scriptFile, d.date, d.author, d.email};
}

// Runs all three reads with no saved settings and no switches, so any key that any pass reads can
// reach the record.
SetupDescriptor AllPasses(std::string_view text) {
  IniDocument doc = Doc(text);
  SetupDescriptor setup;
  ReadFirstPass(doc, setup);
  ReadSecondPass(doc, setup, {}, {}, {}, Folders);
  ReadInstallTimeValues(doc, setup);
  return setup;
}
}  // namespace

// The key table is the readers' own: each key of the three passes, set alone, reaches the record
// (the start-menu and task keys are read through the table by the installation). kvpack check and
// the reference in docs/ take their key lists from the same table.
TEST(DescriptorKeyTable, EveryKeyOfThePassesIsReadThroughTheTable) {
  // The record from an empty document is the baseline that each single-key document must differ
  // from.
  const std::vector<std::string> defaults = Values(AllPasses(""));
  size_t read = 0;
  for (const DescriptorKey* k = DescriptorKeysBegin(); k != DescriptorKeysEnd(); ++k) {
    SCOPED_TRACE(std::string(k->group) + "/" + k->key);
    // Looking an entry up by its id must give back that very entry, so each id names one entry of
    // the table.
    EXPECT_EQ(&DescriptorKeyInfo(k->id), k);
    if (k->id >= kKeyHelp) continue;  // read when the shortcuts are made and the tasks run
    // Text keys get a marker that names the key, so the value can be found among the record's
    // values. Other keys get 77, and for them only a change somewhere in the record is checked.
    const std::string marker = k->type == KeyType::Text ? std::string("marker ") + k->key : "77";
    const std::vector<std::string> values =
        Values(AllPasses("[" + std::string(k->group) + "]\n" + k->key + "=" + marker + "\n"));
    EXPECT_NE(values, defaults);
    if (k->type == KeyType::Text)
      EXPECT_NE(std::find(values.begin(), values.end(), marker), values.end());
    ++read;
  }
  // The count ties the entries read here to kKeyHelp, so a key placed below it must also reach the
  // record.
  EXPECT_EQ(read, size_t{kKeyHelp});
  // The table's defaults are the readers' defaults.
  const SetupDescriptor empty = AllPasses("");
  EXPECT_EQ(empty.titel, DescriptorKeyInfo(kKeyTitel).textDefault);
  EXPECT_EQ(empty.prgFlag, DescriptorKeyInfo(kKeyPrgFlag).numberDefault);
}
