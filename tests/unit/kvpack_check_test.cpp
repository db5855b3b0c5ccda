// kvpack init and kvpack check on real folders: a fresh setup folder is clean, and each kind of
// mistake gives one finding that names the file, the line and what the installer will do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "kvpack_lib.h"
#include "setup_check.h"

namespace fs = std::filesystem;

namespace {

// Converting through u8string gives the path's UTF-8 bytes, which is the form compared with a
// finding's file name.
std::string Str(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Missing parent folders are created first; binary mode keeps the CR LF line ends exactly as
// given.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file in binary mode; a file that cannot be opened reads as an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the line starting with `start` (up to its CR LF) by `line`; an empty `line` removes it.
void ReplaceLine(std::string& text, const std::string& start, const std::string& line) {
  // Searching for CR LF plus `start` matches only a line after the first, and at + 2 is where that
  // line begins.
  const size_t at = text.find("\r\n" + start);
  ASSERT_NE(at, std::string::npos) << start;
  const size_t end = text.find("\r\n", at + 2);
  // Replaces the line together with its CR LF: in "a\r\nB=1\r\nc", start "B=" with line "B=2"
  // gives "a\r\nB=2\r\nc". A `line` may hold several CR LF separated lines, which all take its
  // place.
  text.replace(at + 2, end + 2 - (at + 2), line.empty() ? "" : line + "\r\n");
}

// The 1-based number of the first line starting with `start`.
size_t LineOf(const std::string& text, const std::string& start) {
  if (text.rfind(start, 0) == 0) return 1;
  const size_t at = text.find("\n" + start);
  EXPECT_NE(at, std::string::npos) << start;
  return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 2;
}

class KvpackCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and a random number keep concurrent runs and different tests out of each
    // other's folders.
    root_ = fs::temp_directory_path() /
            ("kvpack_check_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
    // Clears any leftover folder of the same name, because init fails on a folder that already has
    // a setup.ini.
    fs::remove_all(root_);
    fs::create_directories(root_);
    setup_ = root_ / "setup";
    ASSERT_EQ(Run({"init", Str(setup_)}), 0) << error_;
    // ini_ holds init's setup.ini; tests edit this text and Check writes it back.
    ini_ = Read(setup_ / "setup.ini");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(root_, ec);
  }

  int Run(std::vector<std::string> args) {
    // All three streams are cleared so that each assertion sees only the output of the latest
    // command.
    out_.clear(), warnings_.clear(), error_.clear();
    return kvpack::Run(args, out_, warnings_, error_);
  }

  // Checks the setup folder (with setup.ini as `ini_` holds it) and returns the findings.
  std::vector<kvpack::Finding> Check(const fs::path& product = {}) {
    // Only setup.ini comes from ini_; every other file in the folder is checked as it is on disk.
    Write(setup_ / "setup.ini", ini_);
    std::vector<kvpack::Finding> findings;
    std::string error;
    // The tests expect true even when the findings include errors, as with binary garbage; the
    // problems themselves come back in findings.
    EXPECT_TRUE(kvpack::CheckSetup({setup_, product, false}, findings, error)) << error;
    return findings;
  }

  static std::string All(const std::vector<kvpack::Finding>& findings) {
    // Tests count the line breaks in this text to count findings, and an empty text means none.
    std::string text;
    for (const auto& f : findings) text += kvpack::FormatFinding(f);
    return text;
  }

  fs::path root_, setup_;
  std::string ini_;
  std::string out_, warnings_, error_;
};

TEST_F(KvpackCheck, InitWritesACleanSetupFolderWithEveryTextAndAFreshGuid) {
  // A product folder holding MyProduct.exe, with which the check is expected to find nothing at
  // all.
  fs::create_directories(root_ / "product");
  Write(root_ / "product" / "MyProduct.exe", "MZ");
  EXPECT_EQ(All(Check(root_ / "product")), "");
  // The command line must agree and print its summary on the output stream.
  ASSERT_EQ(Run({"check", Str(setup_), "--product", Str(root_ / "product")}), 0) << error_;
  EXPECT_NE(out_.find("no errors, 0 warnings"), std::string::npos) << out_;

  // Every interface text is in English.lng; read as the installer reads it, each is its default.
  IniDocument language;
  language.Parse(Read(setup_ / "English.lng"));
  // The defaults depend on the title and version, so they are set before the file's values are
  // read over them.
  ResetInterfaceTexts("My Product", "1.0");
  ReadInterfaceTexts(language);
  size_t written = 0;
  for (size_t i = 0; i < InterfaceTextCount(); ++i) {
    const std::string group(InterfaceTextGroup(i)), key(InterfaceTextKey(i));
    std::string shown = InterfaceTextDefault(i);
    // For these two texts the default holds '|' where the shown text has a line break.
    if ((group == "Page01" && key == "Titel") || (group == "Page05" && key == "Titel1"))
      std::replace(shown.begin(), shown.end(), '|', '\n');
    EXPECT_EQ(Text(group, key), shown) << group << "/" << key;
    language.SelectGroup(group);
    // "\x01" marks a missing key, so any other result means the file writes this key out.
    if (language.ReadString(key, "\x01") != "\x01") ++written;
  }
  // The five texts formed from the title and version stay comments, so that they follow them.
  EXPECT_EQ(written, InterfaceTextCount() - 5);
  // 76 texts, of which 71 are written out and 5 are left as comments.
  EXPECT_EQ(InterfaceTextCount(), 76u);

  // Two folders get two GUIDs.
  ASSERT_EQ(Run({"init", Str(root_ / "second")}), 0) << error_;
  IniDocument a, b;
  a.Parse(ini_);
  b.Parse(Read(root_ / "second" / "setup.ini"));
  a.SelectGroup("Info"), b.SelectGroup("Info");
  // 38 characters: the braces, 32 hex digits and 4 hyphens.
  EXPECT_EQ(a.ReadString("GUID").size(), 38u);
  EXPECT_NE(a.ReadString("GUID"), b.ReadString("GUID"));

  // init never overwrites.
  ASSERT_NE(Run({"init", Str(setup_)}), 0);
  EXPECT_NE(error_.find("exists already"), std::string::npos) << error_;
  EXPECT_EQ(Read(setup_ / "setup.ini"), ini_);
}

// The mistakes a vendor makes, each giving one finding on the line it concerns.
TEST_F(KvpackCheck, EachBadInputGivesOneClearFinding) {
  struct Case {
    const char* name;
    std::function<void(std::string& ini, const fs::path& setup)> change;
    const char* line;  // text of the line the finding names; nullptr: the file as a whole
    bool error;
    const char* text;
  };
  // "Web=" and this megabyte make a line of 4 + 1048576 = 1048580 characters, the count the
  // finding states.
  const std::string megabyte(1 << 20, 'x');
  const Case cases[] = {
      {"key misspelled", [](std::string& ini, const fs::path&) { ReplaceLine(ini, "Titel=", "Title=My Product"); },
       "Title=", false, "unknown key \"Title\" in [Info], did you mean Titel?"},
      {"group missing", [](std::string& ini, const fs::path&) { ReplaceLine(ini, "[Info]", ""); },
       "Titel=", false, "Titel, Version, GUID, PrgSize, Web belong in [Info], but the file has no [Info] header"},
      {"task line with 2 fields",
       [](std::string& ini, const fs::path&) { ReplaceLine(ini, "Number=", "Number=1\r\nTask1=0|My link"); },
       "Task1=", true, "Task1 (shortcut on the desktop): the line has 2 fields, the task needs at least 3"},
      {"language list without #",
       [](std::string& ini, const fs::path& setup) {
         // German.lng is copied from English.lng, so the missing "#" numbers are the only problem.
         ReplaceLine(ini, "Language=", "Language=English.lng|German.lng|");
         fs::copy_file(setup / "English.lng", setup / "German.lng");
       },
       "Language=", true, "\"English.lng\", \"German.lng\" have no \"#\" and language number"},
      {"licence missing", [](std::string&, const fs::path& setup) { fs::remove(setup / "licence.txt"); },
       nullptr, false, "no licence.txt or licence.rtf: the wizard shows no licence page"},
      {"Number=3 with two task lines",
       [](std::string& ini, const fs::path&) {
         // Task1 and Task2 exist, so Task3 is the one the finding names.
         ReplaceLine(ini, "Number=", "Number=3\r\nTask1=0|A|MyProduct.exe\r\nTask2=1|B|MyProduct.exe");
       },
       "Number=", false, "Number = 3, but there is no Task3: it is skipped"},
      {"1 MB line", [&](std::string& ini, const fs::path&) { ini += "Web=" + megabyte + "\r\n"; },
       "Web=xxx", false, "line of 1048580 characters"},
      {"binary garbage",
       [](std::string& ini, const fs::path&) {
         // A fixed seed gives the same 4096 bytes on every run.
         std::mt19937 random(7);
         ini.assign(4096, '\0');
         for (char& c : ini) c = static_cast<char>(random());
       },
       nullptr, true, "not a text file"},
      {"UTF-8 with a byte-order mark and a character beyond Latin-1",
       [](std::string& ini, const fs::path&) {
         ReplaceLine(ini, "Titel=", "Titel=Caf\xC3\xA9 \xE2\x82\xAC");
         // The byte-order mark marks the file as UTF-8; the end of this test checks that the same
         // mark with characters that fit gives no finding.
         ini.insert(0, "\xEF\xBB\xBF");
       },
       "Titel=", true, "holds \"\xE2\x82\xAC\", a character beyond U+00FF: the installer reads it as empty text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh init folder, because some cases delete or add files beside
    // setup.ini.
    fs::remove_all(setup_);
    ASSERT_EQ(Run({"init", Str(setup_)}), 0) << error_;
    ini_ = Read(setup_ / "setup.ini");
    c.change(ini_, setup_);
    const auto findings = Check();
    // Exactly one finding per mistake, so a second finding set off by the first one fails the
    // case.
    ASSERT_EQ(findings.size(), 1u) << All(findings);
    const kvpack::Finding& f = findings[0];
    EXPECT_EQ(f.error, c.error) << All(findings);
    EXPECT_NE(f.text.find(c.text), std::string::npos) << All(findings);
    if (c.line) {
      EXPECT_EQ(f.file, Str(setup_ / "setup.ini"));
      EXPECT_EQ(f.line, LineOf(ini_, c.line)) << All(findings);
    } else {
      EXPECT_EQ(f.line, 0u);
    }
    // The command line says the same, in the form editors read, and fails on errors only.
    EXPECT_EQ(Run({"check", Str(setup_)}), c.error ? 1 : 0) << error_;
    EXPECT_NE(out_.find(kvpack::FormatFinding(f)), std::string::npos) << out_;
    // With a line number the output has ":N: " after the file name, otherwise only ": ".
    EXPECT_NE(out_.find(f.line ? ":" + std::to_string(f.line) + ": " : std::string(": ")) , std::string::npos);
  }
  // A file with the mark whose characters fit reads as it is: nothing to say.
  fs::remove_all(setup_);
  ASSERT_EQ(Run({"init", Str(setup_)}), 0) << error_;
  ini_ = "\xEF\xBB\xBF" + Read(setup_ / "setup.ini");
  ReplaceLine(ini_, "Titel=", "Titel=Caf\xC3\xA9");
  // No finding at all, not even one about the mark.
  EXPECT_EQ(All(Check()), "");
}

// Names near a known one are proposed; a few lines of the same kind each say what is meant.
TEST_F(KvpackCheck, ProposesTheNameMeant) {
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {
      {"[StartMenu]\r\nHelp=help.txt", "unknown group [StartMenu], did you mean [StartMenue]?"},
      {"[ Info ]", "blanks inside the brackets are part of the name, [Info] is meant?"},
      {"[Task]\r\nDesktop=0\r\n[StartMenue]\r\nStartMenu=1", "did you mean [Task] StartMenu?"},
      {"[Buttons]\r\nNext=Weiter", "unknown group [Buttons]: it belongs in a language file"},
      {"[Task]\r\nDesktopIcon=1", "unknown key \"DesktopIcon\" in [Task]"},
      {"[UserTask]\r\nTask01=0|A|B", "task lines are Task1, Task2, ... numbered from 1 without leading zeros"},
      {"[Settings]\r\nDefaultDir=%programfiles%Tool", "did you mean %ProgramFiles%? (placeholder names are case-sensitive)"},
  };
  // A small descriptor of its own, so that the groups below are not repeats of init's.
  const std::string base = "[Info]\r\nTitel=A\r\nGUID={5E0C7A52-3D1B-4F8E-A6C4-90B2D7E1F348}\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // ini_ is replaced, not edited: each case follows the small [Info] group and ends with its own
    // CR LF.
    ini_ = base + c.line + "\r\n";
    // Only the expected text must appear; other findings about the small descriptor are allowed.
    const std::string found = All(Check());
    EXPECT_NE(found.find(c.text), std::string::npos) << found;
  }
}

// Values and task lines, each with the finding it gives (or none).
TEST_F(KvpackCheck, ValuesAndTaskLines) {
  struct Case {
    const char* replaces;  // start of the init line replaced
    const char* line;
    bool error;
    const char* text;  // nullptr: no finding
  };
  // Each case replaces one init line. For StartProg=256, only the low 8 bits count, and 256 has
  // none of them set, so it reads as 0.
  const Case cases[] = {
      {"PrgSize=", "PrgFlag=yes", true, "PrgFlag = \"yes\" is not a number: the installer reads it as 0"},
      {"PrgSize=", "PrgFlag=", false, "PrgFlag is empty: the installer reads 0, not its default 1"},
      {"StartProg=", "StartProg=256", false, "counts as 0: only the low 8 bits"},
      {"GUID=", "GUID=5E0C7A52-3D1B-4F8E-A6C4-90B2D7E1F348", true, "is not of the form {XXXXXXXX-"},
      {"GUID=", "GUID=", false, "no GUID in [Info]"},
      {"NoCopyExt=", "NoCopyExt=ini|cfg", false, "\"cfg\" after the last \"|\" is not looked at"},
      {"NoCopyExt=", "NoCopyExt=.ini|", false, "write it without the dot"},
      {"Language=", "Language=English.lng#9|Missing.lng#7|", true, "\"Missing.lng\" is not in the setup folder"},
      {"Language=", "Language=English.lng#9|English.lng#9|", false, "have the same language number 9: the last one wins"},
      {"Language=", "Language=English.lng#7|English.lng#9", false, "with one \"|\" only the first entry counts"},
      {"Number=", "Number=1\r\nTask1=12|A|B", true, "Task1: the type \"12\" is no task type (0 to 10)"},
      {"Number=", "Number=1\r\nTask1=desktop|A|B", true, "is not a number, reads as 0 (shortcut on the desktop)"},
      {"Number=", "Number=1\r\nTask1=6|5|Software\\Vendor|Path|x", true, "root key \"5\" is no registry root"},
      {"Number=", "Number=1\r\nTask1=6|2147483649|Software\\Vendor|Path|%InstallDir%", false, nullptr},
      {"Number=", "Number=1\r\nTask1=6|2147483649|Software\\Vendor|Path|%ProgramFiles%", true, "%ProgramFiles% is not replaced there"},
      {"Number=", "Number=1\r\nTask1=0|A|%InstallDir%app.exe", true, "%InstallDir% is not replaced there"},
      {"Number=", "Number=1\r\nTask1=0|A|C:\\Tools\\app.exe", true, "has a drive or a root"},
      {"Number=", "Number=1\r\nTask1=0|A|%Windows%notepad.exe|0||", false, nullptr},
      {"Number=", "Number=1\r\nTask1=0|..\\A|app.exe", true, "steps out of its folder"},
      {"Number=", "Number=1\r\nTask1=0||app.exe", true, "link name (field 2) is empty: the task does nothing"},
      {"Number=", "Number=1\r\nTask1=5|a.dll|a.dll|%ProgDir%", true, "source file \"a.dll\" is not in the setup folder"},
      {"Number=", "Number=1\r\nTask1=5|licence.txt|licence.txt", false, "destination folder is empty"},
      {"Number=", "Number=1\r\nTask1=8|app.ini|Paths|Menu|%StartMenuDir% %LanguageID% %Fonts%", false, nullptr},
      {"Number=", "Number=1\r\nTask1=8|app.ini|Paths|Menu|%StartMenuDirectory%", true, "unknown placeholder \"%StartMenuDirectory%\""},
      {"Number=", "Number=1\r\nTask1=9|%System%|missing.dll|1", true, "\"missing.dll\" is not in the setup folder: nothing is installed"},
      {"Number=", "Number=1\r\nTask1=10|app.exe|.txt|Text file|0||1", false, "written without its dot"},
      {"Number=", "Number=1\r\nTask1=1|A|app.exe|0||x|y|z", false, "the line has 8 fields; the installer uses the first 6"},
      {"Number=", "Number=1\r\nTask1=7", false, nullptr},
      {"Number=", "Number=2\r\nTask1=7\r\nTask2=7\r\nTask3=7", true, "Task3 is never run: [UserTask] Number is 2"},
      {"Number=", "Task1=7", true, "Task1 is never run: [UserTask] has no Number"},
      {"Number=", "Number=1\r\nTask1=7\r\nTask1=0|A", false, "Task1 again (first at line"},
      {"Split=", "Split=1", false, "[Settings] Split=1 but the package is built without --split"},
      {"Version=", "Version=1.0\r\nVersion=2.0", false, "Version again in [Info] (first at line"},
  };
  // Every case starts again from init's text, so one case's change never carries into the next.
  const std::string base = ini_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ini_ = base;
    ReplaceLine(ini_, c.replaces, c.line);
    const auto findings = Check();
    // A case without a text expects no finding at all.
    if (!c.text) {
      EXPECT_EQ(All(findings), "");
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << All(findings);
    EXPECT_EQ(findings[0].error, c.error) << All(findings);
    EXPECT_NE(findings[0].text.find(c.text), std::string::npos) << All(findings);
    // Every finding here concerns a line, so its line number must be set.
    EXPECT_GT(findings[0].line, 0u);
  }
}

// Files that keys name, in the setup folder and, with --product, in the product folder.
TEST_F(KvpackCheck, FilesTheKeysName) {
  const fs::path product = root_ / "product";
  Write(product / "bin" / "Tool.exe", "MZ");
  // The file is bin/Tool.exe, yet the test expects ProgExe to be found, so the lookup must accept
  // "bin/tool.EXE" with its other letter case and forward slash.
  ReplaceLine(ini_, "ProgExe=", "ProgExe=bin/tool.EXE");
  // AfterSetup names tools\after.bat with a backslash, and that file is written just below;
  // BeforeSetup names check.exe, which does not exist yet.
  ReplaceLine(ini_, "[UserTask]", "[UserTask]\r\nBeforeSetup=check.exe\r\nAfterSetup=tools\\after.bat");
  ReplaceLine(ini_, "StartProg=", "StartProg=0\r\nScriptFile=setup.txt");
  Write(setup_ / "tools" / "after.bat", "@echo off");
  // setup.txt exists and is empty, so its extension is its only problem.
  Write(setup_ / "setup.txt", "");
  std::string found = All(Check(product));
  EXPECT_NE(found.find("BeforeSetup = \"check.exe\" is not in the setup folder: the installer stops with "
                       "\"The installation is damaged or some files are missing.\""),
            std::string::npos)
      << found;
  EXPECT_NE(found.find("ScriptFile = \"setup.txt\" is neither a .vbs nor a .js file"), std::string::npos) << found;
  EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 2) << found;  // ProgExe and AfterSetup are found

  // Second pass: check.exe now exists and the script is a .vbs file, so the missing ProgExe is the
  // only finding.
  ReplaceLine(ini_, "ProgExe=", "ProgExe=Missing.exe");
  Write(setup_ / "check.exe", "MZ");
  fs::rename(setup_ / "setup.txt", setup_ / "setup.vbs");
  ReplaceLine(ini_, "ScriptFile=", "ScriptFile=setup.vbs");
  found = All(Check(product));
  EXPECT_NE(found.find("ProgExe = \"Missing.exe\" is not in the product folder"), std::string::npos) << found;
  EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << found;

  // Images that do not load, and a licence spelled the other way.
  Write(setup_ / "splash.bmp", "not a bitmap");
  Write(setup_ / "header.ico", "not an icon");
  // Only the spelling differs, and the finding reports that rather than a missing licence.
  fs::rename(setup_ / "licence.txt", setup_ / "license.txt");
  found = All(Check());
  EXPECT_NE(found.find("splash.bmp is not a BMP image"), std::string::npos) << found;
  EXPECT_NE(found.find("header.ico is not an icon file"), std::string::npos) << found;
  EXPECT_NE(found.find("the installer looks for the spelling \"licence\", not \"license\""), std::string::npos) << found;
}

// The language files named by the list are checked like setup.ini, against the texts' table.
TEST_F(KvpackCheck, LanguageFilesAreCheckedAgainstTheTexts) {
  std::string english = Read(setup_ / "English.lng");
  // Appends a second [Buttons] group, a misspelt [Page1] and a [Settings] group, each a separate
  // problem.
  english += "[Buttons]\r\nNxet=Weiter\r\n[Page1]\r\nTitel=x\r\n[Settings]\r\n";
  // "Msg2=Click" is 10 characters; swapping the '=' for a blank leaves a line without the key =
  // value form.
  english.replace(english.find("Msg2=Click"), 10, "Msg2 Click");
  Write(setup_ / "English.lng", english);
  const std::string found = All(Check());
  const std::string file = Str(setup_ / "English.lng");
  // The search text "[Buttons]\r\nNxet" matches only the appended group, so the finding must carry
  // the line of the repeat, not of the first [Buttons].
  EXPECT_NE(found.find(file + ":" + std::to_string(LineOf(english, "[Buttons]\r\nNxet")) + ": warning: group \"Buttons\" again"),
            std::string::npos)
      << found;
  EXPECT_NE(found.find("unknown group [Page1], did you mean [Page01]?"), std::string::npos) << found;
  EXPECT_NE(found.find("unknown group [Settings]: it belongs in setup.ini"), std::string::npos) << found;
  // The finding quotes only the start of the long line, ending in "...".
  EXPECT_NE(found.find("line \"Msg2 Click 'Next' to continue installati...\" is neither a key = value line"),
            std::string::npos)
      << found;
}

// Whatever the bytes, the check ends with findings, never a crash: cut and changed copies of a
// good setup.ini and language file.
TEST_F(KvpackCheck, SurvivesAnyBytes) {
  std::mt19937 random(11);
  // Appends a Number and two task lines with odd fields to init's text, giving the damage more to
  // hit.
  const std::string good = ini_ + "Number=2\r\nTask1=0|A|%ProgramFiles%x|-1|%Windows%y|z\r\nTask2=8|a|b|c|%\r\n";
  const std::string language = Read(setup_ / "English.lng");
  for (int round = 0; round < 100; ++round) {
    // Each round takes a random cut from 0 up to the full length, then makes 8 random byte changes
    // in each file.
    ini_ = good.substr(0, random() % (good.size() + 1));
    std::string lng = language.substr(0, random() % (language.size() + 1));
    for (int flips = 0; flips < 8; ++flips) {
      if (!ini_.empty()) ini_[random() % ini_.size()] = static_cast<char>(random());
      if (!lng.empty()) lng[random() % lng.size()] = static_cast<char>(random());
    }
    // The damaged language file goes to disk here; setup.ini is written by Check from ini_.
    Write(setup_ / "English.lng", lng);
    const auto findings = Check();
    // Besides Check returning true, each finding's text must stay under 600 characters, even when
    // it quotes damaged lines.
    for (const auto& f : findings) EXPECT_LT(f.text.size(), 600u) << f.text;
  }
}

// build runs the check: it prints the findings and goes on, unless --strict.
TEST_F(KvpackCheck, BuildPrintsTheFindingsAndStrictStopsOnErrors) {
  const fs::path stub = root_ / "stub.exe";
  Write(stub, std::string(3000, 'M'));
  // A task line with 2 fields, which the check reports as an error.
  ReplaceLine(ini_, "Number=", "Number=1\r\nTask1=0|My link");
  Write(setup_ / "setup.ini", ini_);
  const std::string exe = Str(root_ / "Setup.exe");
  // Without --strict, the error goes to the warnings stream with file, line and "error:", and the
  // build still exits with 0.
  ASSERT_EQ(Run({"build", Str(setup_), "--stub", Str(stub), "-o", exe}), 0) << error_;
  EXPECT_NE(warnings_.find(Str(setup_ / "setup.ini") + ":" + std::to_string(LineOf(ini_, "Task1=")) +
                           ": error: Task1 (shortcut on the desktop): the line has 2 fields"),
            std::string::npos)
      << warnings_;
  ASSERT_TRUE(fs::exists(exe));
  // Removing the first Setup.exe lets the next step show that a strict build writes none.
  fs::remove(exe);
  // With --strict the same error stops the build with exit code 1.
  EXPECT_EQ(Run({"build", Str(setup_), "--stub", Str(stub), "-o", exe, "--strict"}), 1);
  EXPECT_NE(error_.find("1 errors found"), std::string::npos) << error_;
  EXPECT_FALSE(fs::exists(exe));
}

}  // namespace
