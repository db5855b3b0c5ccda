/*
 * Tests the INI file service, which keeps one current file and its parsed document as shared state
 * across calls. OpenIniFile loads a file and returns nonzero only when it could be read. Group
 * selection, reads and writes all work on the in-memory document, and CloseIniFile or opening
 * another file saves it, only when it was modified and the file could be opened for writing. A
 * missing file can still be written and is created on close, while locked, read-only or write-held
 * files keep their bytes. The fixture closes the file after each test so no state leaks into the
 * next.
 */
#include "platform/ini_file.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/ini_document.h"
#include "package_fixture.h"
#include "run_program.h"
#include "win32_helpers.h"

namespace {

// The static makes the folder once per process and returns the same path afterwards.
std::string Folder() {
  static const std::string folder = MakeTestFolder("ini_file_test");
  return folder;
}

// A fresh path for one test: any file left by an earlier run is removed.
std::string FreshPath(const char* name) {
  std::string path = Folder() + name;
  // Clears the read-only attribute first, since DeleteFileA fails on a read-only file left by an
  // earlier run.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  return path;
}

class IniFile : public testing::Test {
 protected:
  void TearDown() override { CloseIniFile(); }
};

// While the service holds the file, a read open succeeds, but a write open fails with a sharing
// violation until CloseIniFile releases it.
TEST_F(IniFile, OthersMayReadButNotWriteWhileOpen) {
  std::string path = FreshPath("share.ini");
  ASSERT_TRUE(WriteFileText(path, "[A]\r\nk = 1\r\n"));
  ASSERT_NE(OpenIniFile(path), 0);

  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);

  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

  CloseIniFile();
  writer = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}

TEST_F(IniFile, ReadingOnlyLeavesTheFileByteIdentical) {
  std::string path = FreshPath("readonly-use.ini");
  const std::string original =
      "\xEF\xBB\xBF  top=1\n\n[Settings]  tail\n;c\r  Titel =  Caf\xC3\xA9  \n\n[Other]\nk";
  ASSERT_TRUE(WriteFileText(path, original));
  // A time long past, so that any write of the file would show in its time.
  ASSERT_TRUE(SetTimes(path, 0x01C0000000000000ull, 0x01C0000000000000ull));
  const uint64_t before = LastWriteTimeOf(path);

  ASSERT_NE(OpenIniFile(path), 0);
  // Group and key lookups ignore case, and text after a group's closing bracket does not stop the
  // match.
  EXPECT_EQ(ReadIniString("top"), "1");
  EXPECT_EQ(SelectIniGroup("settings"), 1);
  EXPECT_EQ(ReadIniString("titel"), "Caf\xE9");
  EXPECT_EQ(ReadIniNumber("missing", 7), 7);
  EXPECT_EQ(SelectIniGroup("Missing"), 0);
  // k exists only in [Other], which was never selected, so the default is returned after the
  // failed selection.
  EXPECT_EQ(ReadIniString("k", "d"), "d");
  CloseIniFile();

  // Same bytes and unchanged write time show that reading alone never saves.
  EXPECT_EQ(ReadFileText(path), original);
  EXPECT_EQ(LastWriteTimeOf(path), before);
}

TEST_F(IniFile, WrittenFileIsSavedNormalisedAndCutToItsNewLength) {
  std::string path = FreshPath("shrink.ini");
  // The long value, leading blanks and blank lines are all dropped on save.
  ASSERT_TRUE(WriteFileText(path, "[A]\n    long = " + std::string(5000, 'x') + "\n\n\n[B]\nkeep=1\n"));
  ASSERT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("a"), 1);
  WriteIniString("Long", "short");
  EXPECT_EQ(SelectIniGroup("C"), 0);
  WriteIniNumber("n", -12);
  std::string expected = CurrentIniDocument().Serialize();
  CloseIniFile();

  // The key is written with its new spelling as "key = value" plus CRLF, and a new group is
  // appended at the end.
  EXPECT_EQ(expected, "[A]\r\nLong = short\r\n[B]\r\nkeep = 1\r\n[C]\r\nn = -12\r\n");
  EXPECT_EQ(ReadFileText(path), expected);

  ASSERT_NE(OpenIniFile(path), 0);
  SelectIniGroup("C");
  EXPECT_EQ(ReadIniNumber("N", 0), -12);
}

TEST_F(IniFile, Utf8FileKeepsItsMarkWhenSaved) {
  std::string path = FreshPath("utf8.ini");
  ASSERT_TRUE(WriteFileText(path, "\xEF\xBB\xBF"));
  ASSERT_NE(OpenIniFile(path), 0);
  WriteIniString("Name", "\xC4rger");
  CloseIniFile();
  EXPECT_EQ(ReadFileText(path), "\xEF\xBB\xBF\r\nName = \xC3\x84rger\r\n");
}

TEST_F(IniFile, MissingFileIsCreatedOnCloseOnlyWhenWritten) {
  std::string path = FreshPath("created.ini");
  // A missing file opens with 0, yet reads give defaults and writes are kept in memory.
  EXPECT_EQ(OpenIniFile(path), 0);
  EXPECT_EQ(ReadIniString("k", "def"), "def");
  EXPECT_EQ(SelectIniGroup("G"), 0);
  CloseIniFile();
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(OpenIniFile(path), 0);
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  SelectIniGroup("G");
  WriteIniString("k", "v");
  EXPECT_EQ(ReadIniString("k"), "v");
  // Nothing reaches disk before close.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  CloseIniFile();
  EXPECT_EQ(ReadFileText(path), "[G]\r\nk = v\r\n");

  // A path whose folder is missing cannot be made; closing just drops the writes.
  std::string nowhere = Folder() + "no-such-folder\\x.ini";
  EXPECT_EQ(OpenIniFile(nowhere), 0);
  WriteIniString("k", "v");
  CloseIniFile();
  EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(IniFile, FileThatCouldNotBeOpenedIsNeverOverwritten) {
  std::string path = FreshPath("locked.ini");
  const std::string original = "[Keep]\r\nall = of this\r\n";
  ASSERT_TRUE(WriteFileText(path, original));
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);

  // A file opened by another handle without sharing cannot be opened, so its content is never
  // loaded or overwritten, even after the lock is gone.
  EXPECT_EQ(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("Keep"), 0);
  EXPECT_EQ(ReadIniString("all", "d"), "d");
  WriteIniString("new", "1");
  CloseHandle(lock);  // the file is free again by the time it is closed
  CloseIniFile();
  EXPECT_EQ(ReadFileText(path), original);
}

TEST_F(IniFile, ReadOnlyFileIsReadButNeverWritten) {
  std::string path = FreshPath("attr-readonly.ini");
  const std::string original = "[A]\nk=1\n";
  ASSERT_TRUE(WriteFileText(path, original));
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));

  // A read-only attribute still allows opening and reading.
  EXPECT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("A"), 1);
  EXPECT_EQ(ReadIniString("k"), "1");
  WriteIniString("k", "2");
  EXPECT_EQ(ReadIniString("k"), "2");  // the change is seen in memory only
  CloseIniFile();

  EXPECT_EQ(ReadFileText(path), original);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(IniFile, FileOthersHoldWithoutWriteSharingIsOnlyRead) {
  std::string path = FreshPath("held.ini");
  const std::string original = "[A]\nk=1\n";
  ASSERT_TRUE(WriteFileText(path, original));
  HANDLE holder =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  // With only read sharing offered by the other holder, the file is opened for reading only.
  EXPECT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("a"), 1);
  EXPECT_EQ(ReadIniNumber("K", 0), 1);
  WriteIniString("k", "2");
  CloseHandle(holder);  // even with the file free again, the read-only handle cannot save
  CloseIniFile();
  EXPECT_EQ(ReadFileText(path), original);
}

TEST_F(IniFile, OpeningAnotherFileSavesThePreviousOne) {
  std::string first = FreshPath("first.ini");
  std::string second = FreshPath("second.ini");
  ASSERT_TRUE(WriteFileText(first, "[A]\n"));
  ASSERT_TRUE(WriteFileText(second, "[B]\nb=2\n"));

  ASSERT_NE(OpenIniFile(first), 0);
  SelectIniGroup("A");
  WriteIniString("a", "1");
  ASSERT_NE(OpenIniFile(second), 0);
  // Opening the second file saved the first with normalised output.
  EXPECT_EQ(ReadFileText(first), "[A]\r\na = 1\r\n");

  // The new file starts in its leading section with nothing pending.
  EXPECT_EQ(ReadIniString("a", "d"), "d");
  SelectIniGroup("B");
  EXPECT_EQ(ReadIniNumber("b", 0), 2);
  CloseIniFile();
  // The second file was never modified, so it keeps its original form.
  EXPECT_EQ(ReadFileText(second), "[B]\nb=2\n");
}

TEST_F(IniFile, ClosedStateIsHarmless) {
  CloseIniFile();
  CloseIniFile();
  EXPECT_EQ(SelectIniGroup("A"), 0);
  EXPECT_EQ(SelectIniGroup(""), 0);
  EXPECT_EQ(ReadIniString("k", "d"), "d");
  EXPECT_EQ(ReadIniNumber("k", 5), 5);
  WriteIniString("k", "v");
  // Without an open file, writes do not mark the document modified, so closing saves nothing.
  EXPECT_FALSE(CurrentIniDocument().Modified());
  CloseIniFile();
}

}  // namespace
