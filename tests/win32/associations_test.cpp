// File associations written into Wine's registry and read back; the question answered by a
// second thread pressing the message box's buttons.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "install/associations.h"
#include "win32_helpers.h"

namespace {

// Prefix of the per-user Explorer key for one extension; it already ends in the dot, so tests
// append the bare extension, e.g. "abc" gives "...\FileExts\.abc".
const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.";

// A registry value as the test expects it; `present` false means the key must not exist.
struct Entry {
  HKEY root;
  // Path below root, the value name ("" for the key's default value) and the expected string; name
  // and data are ignored when present is false, since only the key's existence is checked then.
  std::string key, name, data;
  bool present = true;
};

// Every entry is checked even after an earlier mismatch, and SCOPED_TRACE labels each failure with
// its key and value name; for an entry marked absent only the key's existence is tested, never a
// value.
void ExpectEntries(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.key + " / " + e.name);
    if (!e.present) {
      EXPECT_FALSE(RegKeyExists(e.root, e.key));
      continue;
    }
    std::string value;
    EXPECT_TRUE(ReadRegString(e.root, e.key, e.name, &value));
    EXPECT_EQ(value, e.data);
  }
}

// Unique extension and program per test, and every key they may leave removed at the end.
class Associations : public ::testing::Test {
 protected:
  // Deletes every key either layout may write for both programs and for the extension, whichever a
  // test used, so a test that fails halfway still leaves none of its keys behind.
  void TearDown() override {
    for (const std::string& file : {program_, otherProgram_}) {
      DeleteRegTree(HKEY_CLASSES_ROOT, "Applications\\" + file);
      DeleteRegTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\" + file);
    }
    DeleteRegTree(HKEY_CLASSES_ROOT, "." + extension_);
    DeleteRegTree(HKEY_CLASSES_ROOT, extension_ + "_auto_file");
    DeleteRegTree(HKEY_CURRENT_USER, kFileExts + extension_);
    DeleteRegTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\." + extension_);
  }

  // Each fixture object asks UniqueName for fresh names, so keys from one test cannot satisfy or
  // spoil another test's expectations.
  const std::string extension_ = UniqueName("kvx");
  const std::string program_ = UniqueName("App") + ".exe";
  const std::string otherProgram_ = UniqueName("Other") + ".exe";
};

}  // namespace

TEST_F(Associations, NtLayoutWithoutDescriptionOrIcon) {
  const std::string path = "C:\\P\\" + program_;
  // Arguments as the tests use them: extension, description, program path, icon and true for the
  // NT layout; with description and icon empty the class takes the program's file name and gets no
  // DefaultIcon key.
  RegisterFileTypeLayout(extension_, "", path, "", true);
  const std::string cls = extension_ + "_auto_file";
  ExpectEntries({
      {HKEY_CLASSES_ROOT, "Applications\\" + program_ + "\\shell\\open\\command", "",
       "\"" + path + "\" \"%1\""},
      {HKEY_CLASSES_ROOT, "." + extension_, "", cls},
      {HKEY_CLASSES_ROOT, cls, "", program_},
      {HKEY_CLASSES_ROOT, cls + "\\DefaultIcon", "", "", false},
      {HKEY_CURRENT_USER, kFileExts + extension_, "Application", program_},
      // The class gets no command of its own; the older layout is not touched.
      {HKEY_CLASSES_ROOT, cls + "\\shell", "", "", false},
      {HKEY_LOCAL_MACHINE, "Software\\Classes\\" + program_ + "\\shell", "", "", false},
  });
}

TEST_F(Associations, NtLayoutWithDescriptionAndIconOverwritesAnEarlierOne) {
  // A first registration names another program; the second must replace the command owner, add a
  // description and icon and still reuse the same class name.
  RegisterFileTypeLayout(extension_, "", "C:\\Old\\" + otherProgram_, "", true);
  const std::string path = "C:\\Program Files\\P\\" + program_;
  RegisterFileTypeLayout(extension_, "Demo document", path, path + ",1", true);
  const std::string cls = extension_ + "_auto_file";
  ExpectEntries({
      {HKEY_CLASSES_ROOT, "Applications\\" + program_ + "\\shell\\open\\command", "",
       "\"" + path + "\" \"%1\""},
      {HKEY_CLASSES_ROOT, "." + extension_, "", cls},
      {HKEY_CLASSES_ROOT, cls, "", "Demo document"},
      {HKEY_CLASSES_ROOT, cls + "\\DefaultIcon", "", path + ",1"},
      {HKEY_CURRENT_USER, kFileExts + extension_, "Application", program_},
  });
}

TEST_F(Associations, OlderLayoutUnderTheMachineClasses) {
  const std::string classes = "Software\\Classes\\";
  struct Case {
    std::string description, icon, expectedName;
  };
  const std::string path = "C:\\P\\" + program_;
  // Without description or icon the class is named after the program file and has no DefaultIcon
  // key; with both, the description names it and the icon string is stored as given.
  const Case cases[] = {{"", "", program_}, {"Demo document", "C:\\P\\icons.dll,3", "Demo document"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    RegisterFileTypeLayout(extension_, c.description, path, c.icon, false);
    ExpectEntries({
        {HKEY_LOCAL_MACHINE, classes + "." + extension_, "", program_},
        {HKEY_LOCAL_MACHINE, classes + program_, "", c.expectedName},
        {HKEY_LOCAL_MACHINE, classes + program_ + "\\DefaultIcon", "", c.icon, !c.icon.empty()},
        {HKEY_LOCAL_MACHINE, classes + program_ + "\\shell\\open\\command", "",
         "\"" + path + "\" \"%1\""},
        {HKEY_CURRENT_USER, kFileExts + extension_, "", "", false},
    });
    // Removes the program's class between cases so the second case's keys cannot be left over from
    // the first.
    DeleteRegTree(HKEY_LOCAL_MACHINE, classes + program_);
  }
}

TEST_F(Associations, ThisSystemUsesTheNtLayout) {
  // Wine reports the NT family, so the per-extension class is written.
  RegisterFileType(extension_, "", "C:\\P\\" + program_, "");
  ExpectEntries({{HKEY_CLASSES_ROOT, "." + extension_, "", extension_ + "_auto_file"},
                 {HKEY_LOCAL_MACHINE, "Software\\Classes\\." + extension_, "",
                  extension_ + "_auto_file"}});  // HKCR shows the machine's classes
}

TEST_F(Associations, NothingWithoutAnExtensionOrProgramName) {
  // An empty extension, or a program path ending in a backslash and so naming no program, must
  // write nothing at all.
  RegisterFileTypeLayout("", "", "C:\\P\\" + program_, "", true);
  RegisterFileTypeLayout(extension_, "", "C:\\P\\", "", true);
  ExpectEntries({
      {HKEY_CLASSES_ROOT, "Applications\\" + program_, "", "", false},
      {HKEY_CLASSES_ROOT, "." + extension_, "", "", false},
  });
}

TEST(AskAssociation, OnlyYesCounts) {
  ResetInterfaceTexts("Demo", "1.0");
  const std::string title = Text("Requester", "RQ5_Titel");
  struct Case {
    int button;
    bool expected;
  };
  // Only IDYES yields true; a second thread presses the given button on the box with this title,
  // and the message ends in two blanks.
  for (const Case& c : {Case{IDYES, true}, Case{IDNO, false}}) {
    SCOPED_TRACE(c.button);
    DialogAnswerer answerer(title, c.button);
    EXPECT_EQ(AskAssociation("txt"), c.expected);
    const SeenDialog& seen = answerer.Wait();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Associate File Extension '*.txt' with the program?  ");
  }
}

// A language file replaces title and message; both $Extension placeholders become "*.kvd", and the
// final reset gives later tests the built-in texts again.
TEST(AskAssociation, LanguageTextWithSeveralPlaceholders) {
  IniDocument language;
  language.Parse(
      "[Requester]\r\nRQ5_Titel=Dateityp\r\nRQ5_Msg=$Extension mit dem Programm oeffnen? "
      "($Extension)\r\n");
  ResetInterfaceTexts("Demo", "1.0");
  ReadInterfaceTexts(language);
  DialogAnswerer answerer("Dateityp", IDNO);
  EXPECT_FALSE(AskAssociation("kvd"));
  const SeenDialog& seen = answerer.Wait();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "*.kvd mit dem Programm oeffnen? (*.kvd)  ");
  ResetInterfaceTexts("Demo", "1.0");
}
