/*
 * Checks two parts of language handling. One picks a language file from a list of name#number
 * entries separated by "|", falling back to a chooser; PickLanguageFile, LanguageChooserItems and
 * LanguageChooserFile all read that same list string. The other is the table of interface texts:
 * its defaults are formed from a title and a version and can be overridden by a parsed
 * IniDocument. ResetInterfaceTexts refills that one shared table, ReadInterfaceTexts overwrites it
 * and Text reads from it, so each test resets it before it reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/language_list.h"

namespace {
// Entries count only up to the last "|". A list with at most one "|" yields its first entry
// whatever the number. With two or more, the last entry whose number matches wins, and no match
// asks for the chooser.
TEST(LanguageList, PicksTheFileForTheLanguageNumber) {
  struct Case {
    const char* list;
    int32_t number;
    const char* file;
    bool chooser;
  };
  const Case cases[] = {
      {"A.lng#7|B.lng#9|", 9, "B.lng", false},
      {"A.lng#7|B.lng#9|", 7, "A.lng", false},
      {"A.lng#7|B.lng#9|", 12, "", true},   // French: the user chooses
      {"A.lng#9|B.lng#9|", 9, "B.lng", false},  // the last match wins
      {"A.lng#7|", 9, "A.lng", false},      // one entry: whatever the language
      {"A.lng#7", 9, "A.lng", false},
      {"A.lng", 9, "A.lng", false},
      {"A.lng#7|B.lng#9", 9, "A.lng", false},  // one "|": the first entry
      {"", 9, "", false},
      {"|", 9, "", false},
      {"A.lng#7|B.lng|", 0, "B.lng", false},   // no number reads as 0
      {"A.lng# 9 |B.lng#+7x|", 9, "A.lng", false},
      {"A.lng#9#3|B.lng#3|", 9, "A.lng", false},
      {"A.lng#7|B.lng#9|C.lng", 12, "", true},  // text after the last "|" is no entry
      {"A.lng#7|B.lng#9|C.lng#12", 12, "", true},
      {"A.lng#7||", 0, "", true},  // the empty entry matches 0 but names no file
  };
  for (const Case& c : cases) {
    LanguagePick pick = PickLanguageFile(c.list, c.number);
    EXPECT_EQ(pick.file, c.file) << c.list << " #" << c.number;
    EXPECT_EQ(pick.needsChooser, c.chooser) << c.list << " #" << c.number;
    // detected holds exactly when the list has two or more "|", that is, when its first and last
    // "|" differ; "A.lng#7|B.lng#9" has one and so is not detected.
    EXPECT_EQ(pick.detected, std::string_view(c.list).find('|') != std::string_view::npos &&
                                 std::string_view(c.list).find('|') !=
                                     std::string_view(c.list).rfind('|'))
        << c.list;
  }
}

// Each chooser item is the entry's name up to its first dot, after one blank, so "Eng.lish.lng"
// shows as " Eng" and "x" as " x". LanguageChooserFile maps a 0-based item index back to the whole
// file name and gives "" for any index outside the list.
TEST(LanguageList, ChooserListsEntryNamesAfterABlank) {
  EXPECT_EQ(LanguageChooserItems("A.lng#7|B.lng#9|"), (std::vector<std::string>{" A", " B"}));
  EXPECT_EQ(LanguageChooserItems("German.lng#7|Eng.lish.lng#9|x|"),
            (std::vector<std::string>{" German", " Eng", " x"}));
  EXPECT_EQ(LanguageChooserFile("German.lng#7|English.lng#9|", 1), "English.lng");
  EXPECT_EQ(LanguageChooserFile("German.lng#7|English.lng#9|", 0), "German.lng");
  EXPECT_EQ(LanguageChooserFile("German.lng#7|English.lng#9|", 2), "");
  EXPECT_EQ(LanguageChooserFile("German.lng#7|English.lng#9|", -1), "");
}

TEST(LanguageList, LongListsStayWithinTheChoosersRange) {
  std::string list;
  // Entry i is named Li.lng and numbered i + 1, so number 250 belongs to L249.lng.
  for (int i = 0; i < 300; ++i) list += "L" + std::to_string(i) + ".lng#" + std::to_string(i + 1) + "|";
  std::vector<std::string> items = LanguageChooserItems(list);
  // The last item is " L126", at index 126, so kMaxChooserEntries must be 127. L127 and every
  // later entry can still be picked automatically, but never from the chooser.
  ASSERT_EQ(items.size(), kMaxChooserEntries);
  EXPECT_EQ(items.back(), " L126");
  EXPECT_EQ(LanguageChooserFile(list, 126), "L126.lng");
  EXPECT_EQ(LanguageChooserFile(list, 127), "");
  // The automatic pick still sees every entry.
  EXPECT_EQ(PickLanguageFile(list, 250).file, "L249.lng");
  // No entry is numbered 511; the numbers only reach 300.
  EXPECT_TRUE(PickLanguageFile(list, 511).needsChooser);
}

// A linear search that returns InterfaceTextCount() when nothing matches, so a missing or repeated
// group/key shows up as a wrong index.
size_t IndexOf(std::string_view group, std::string_view key) {
  for (size_t i = 0; i < InterfaceTextCount(); ++i)
    if (InterfaceTextGroup(i) == group && InterfaceTextKey(i) == key) return i;
  return InterfaceTextCount();
}

TEST(InterfaceTexts, TableHoldsEveryNamedTextOnce) {
  EXPECT_EQ(InterfaceTextCount(), 76u);
  for (size_t i = 0; i < InterfaceTextCount(); ++i) {
    // An index that differs from i means an earlier row already carries the same group and key.
    EXPECT_EQ(IndexOf(InterfaceTextGroup(i), InterfaceTextKey(i)), i)
        << InterfaceTextGroup(i) << "/" << InterfaceTextKey(i);
    ResetInterfaceTexts("T", "V");
    // Every text has a default, but the notice line of the welcome page, which is empty.
    const bool notice = InterfaceTextGroup(i) == "Page01" && InterfaceTextKey(i) == "CopyRight";
    // The defaults are checked after a reset with a title and a version, because some of them are
    // formed from those two.
    EXPECT_EQ(InterfaceTextDefault(i).empty(), notice);
  }
  ResetInterfaceTexts("T", "V");
  EXPECT_EQ(Text("Buttons", "Finish"), "Exit");
  EXPECT_EQ(Text("buttons", "FINISH"), "Exit");  // names match without regard to case
  EXPECT_EQ(Text("Install", "Msg0"), "Required disk space:");
  EXPECT_EQ(Text("Uninstaller", "DelAll"),
            "Delete all(!) files in the directory (including user files).");
  EXPECT_EQ(Text("Requester", "RQ5_Msg"), "Associate File Extension '$Extension' with the program?");
  EXPECT_EQ(Text("Page05", "RunProg"), "Start program after closing Kestravon.");
  // An unknown key, or empty names, give an empty text rather than a failure.
  EXPECT_EQ(Text("Buttons", "Nope"), "");
  EXPECT_EQ(Text("", ""), "");
}

// With an empty version the sentence keeps both blanks around it ("version  on"), since the
// version is inserted as it is.
TEST(InterfaceTexts, FormedDefaultsEmbedTitleAndVersion) {
  struct Case {
    const char* version;
    const char* msg1;
  };
  for (Case c : {Case{"2.0", "Kestravon will now install 'Tool' version 2.0 on your computer."},
                 Case{"", "Kestravon will now install 'Tool' version  on your computer."}}) {
    ResetInterfaceTexts("Tool", c.version);
    EXPECT_EQ(Text("Page01", "Msg1"), c.msg1);
    EXPECT_EQ(Text("Page01", "Titel"), "Welcome to the installation of\n'Tool'");
    EXPECT_EQ(Text("Page05", "Titel1"), "Installation of\n'Tool'");
    EXPECT_EQ(Text("Page05", "Install"), "Install Program 'Tool'");
    EXPECT_EQ(Text("Requester", "RQ4_Msg"), "Close Program 'Tool' first!");
  }
  // The stored default keeps "|" as the line break, while Text hands the same title out with "\n".
  EXPECT_EQ(InterfaceTextDefault(IndexOf("Page01", "Titel")),
            "Welcome to the installation of|'Tool'");
}

TEST(InterfaceTexts, LanguageFileOverridesDefaults) {
  ResetInterfaceTexts("Tool", "1");
  IniDocument file;
  // The parse trims blanks around "=" ("Next = Weiter" gives "Weiter") and matches sections and
  // keys without regard to case ([page01], titel). The [Unknown] section is ignored.
  file.Parse(
      "[Buttons]\nNext = Weiter\nBack=\n"
      "[page01]\ntitel=Hello|World\nMsg2=a|b\n"
      "[Page05]\nTitel1=|x|\n"
      "[Requester]\nRQ4_Msg=Schliessen Sie '$Titel'\n"
      "[Unknown]\nNext=ignored\n");
  ReadInterfaceTexts(file);
  EXPECT_EQ(Text("Buttons", "Next"), "Weiter");
  EXPECT_EQ(Text("Buttons", "Back"), "");  // present but empty: empty, not the default
  EXPECT_EQ(Text("Buttons", "Cancel"), "Cancel");
  EXPECT_EQ(Text("Page01", "Titel"), "Hello\nWorld");
  EXPECT_EQ(Text("Page01", "Msg2"), "a|b");  // "|" breaks lines only in the two titles
  // "|x|" turns into a newline at each end, so a "|" at the edges is not dropped.
  EXPECT_EQ(Text("Page05", "Titel1"), "\nx\n");
  EXPECT_EQ(Text("Page05", "Install"), "Install Program 'Tool'");
  // A "$Titel" written in the language file stays literal here; only the formed defaults carry the
  // title.
  EXPECT_EQ(Text("Requester", "RQ4_Msg"), "Schliessen Sie '$Titel'");

  // Reading again from a file without texts falls back to the defaults, not the old values.
  IniDocument empty;
  empty.Parse("");
  // ReadInterfaceTexts restores each text the file lacks to its default, so values read earlier do
  // not carry over.
  ReadInterfaceTexts(empty);
  EXPECT_EQ(Text("Buttons", "Next"), "Next");
  EXPECT_EQ(Text("Page01", "Titel"), "Welcome to the installation of\n'Tool'");
}

TEST(InterfaceTexts, BadLanguageFilesGiveDefaults) {
  std::string garbage;
  // The bytes come from a fixed formula, so every run parses the same junk.
  for (int i = 0; i < 50000; ++i) garbage += static_cast<char>((i * 131 + 17) % 256);
  const std::string files[] = {
      garbage,
      "[Buttons]\nNext=" + std::string(1 << 20, 'N') + "\n",
      std::string("[Buttons\0]\nNext=x\n", 18),
      "[Buttons]",
  };
  for (const std::string& bytes : files) {
    ResetInterfaceTexts("Tool", "");
    IniDocument file;
    file.Parse(bytes);
    ReadInterfaceTexts(file);
    EXPECT_EQ(Text("Page02", "Titel"), "Licence Agreement");
    EXPECT_EQ(Text("Uninstaller", "Ready"), "Ready");
  }
  EXPECT_EQ(Text("Buttons", "Next"), "Next");
  ResetInterfaceTexts("Tool", "");
  IniDocument file;
  file.Parse(files[1]);
  ReadInterfaceTexts(file);
  // A value of 1 MiB is kept whole, with no length cap.
  EXPECT_EQ(Text("Buttons", "Next").size(), size_t{1} << 20);
}
}  // namespace
