#include "setup/ini_file.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "core/ini_document.h"
#include "test_paths.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::string f = BuildDir() + "ini_file_test\\";
    CreateDirectoryA(f.c_str(), nullptr);
    return f;
  }();
  return folder;
}

// A fresh path for one test: any file left by an earlier run is removed.
std::string FreshPath(const char* name) {
  std::string path = Folder() + name;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  return path;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
  ASSERT_EQ(put, bytes.size());
  CloseHandle(h);
}

std::string ReadBytes(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(GetFileSize(h, nullptr), '\0');
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(h);
  bytes.resize(got);
  return bytes;
}

FILETIME LastWrite(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

class IniFile : public testing::Test {
 protected:
  void TearDown() override { CloseIniFile(); }
};

TEST_F(IniFile, OthersMayReadButNotWriteWhileOpen) {
  std::string path = FreshPath("share.ini");
  WriteBytes(path, "[A]\r\nk = 1\r\n");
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
  WriteBytes(path, original);
  FILETIME before = LastWrite(path);
  Sleep(20);

  ASSERT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(ReadIniString("top"), "1");
  EXPECT_EQ(SelectIniGroup("settings"), 1);
  EXPECT_EQ(ReadIniString("titel"), "Caf\xE9");
  EXPECT_EQ(ReadIniNumber("missing", 7), 7);
  EXPECT_EQ(SelectIniGroup("Missing"), 0);
  EXPECT_EQ(ReadIniString("k", "d"), "d");
  CloseIniFile();

  EXPECT_EQ(ReadBytes(path), original);
  FILETIME after = LastWrite(path);
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
}

TEST_F(IniFile, WrittenFileIsSavedNormalisedAndCutToItsNewLength) {
  std::string path = FreshPath("shrink.ini");
  WriteBytes(path, "[A]\n    long = " + std::string(5000, 'x') + "\n\n\n[B]\nkeep=1\n");
  ASSERT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("a"), 1);
  WriteIniString("Long", "short");
  EXPECT_EQ(SelectIniGroup("C"), 0);
  WriteIniNumber("n", -12);
  std::string expected = OpenIniDocument().Serialize();
  CloseIniFile();

  EXPECT_EQ(expected, "[A]\r\nLong = short\r\n[B]\r\nkeep = 1\r\n[C]\r\nn = -12\r\n");
  EXPECT_EQ(ReadBytes(path), expected);

  ASSERT_NE(OpenIniFile(path), 0);
  SelectIniGroup("C");
  EXPECT_EQ(ReadIniNumber("N", 0), -12);
}

TEST_F(IniFile, Utf8FileKeepsItsMarkWhenSaved) {
  std::string path = FreshPath("utf8.ini");
  WriteBytes(path, "\xEF\xBB\xBF");
  ASSERT_NE(OpenIniFile(path), 0);
  WriteIniString("Name", "\xC4rger");
  CloseIniFile();
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF\r\nName = \xC3\x84rger\r\n");
}

TEST_F(IniFile, MissingFileIsCreatedOnCloseOnlyWhenWritten) {
  std::string path = FreshPath("created.ini");
  EXPECT_EQ(OpenIniFile(path), 0);
  EXPECT_EQ(ReadIniString("k", "def"), "def");
  EXPECT_EQ(SelectIniGroup("G"), 0);
  CloseIniFile();
  EXPECT_FALSE(Exists(path));

  EXPECT_EQ(OpenIniFile(path), 0);
  EXPECT_FALSE(Exists(path));
  SelectIniGroup("G");
  WriteIniString("k", "v");
  EXPECT_EQ(ReadIniString("k"), "v");
  EXPECT_FALSE(Exists(path));
  CloseIniFile();
  EXPECT_EQ(ReadBytes(path), "[G]\r\nk = v\r\n");

  // A path whose folder is missing cannot be made; closing just drops the writes.
  std::string nowhere = Folder() + "no-such-folder\\x.ini";
  EXPECT_EQ(OpenIniFile(nowhere), 0);
  WriteIniString("k", "v");
  CloseIniFile();
  EXPECT_FALSE(Exists(nowhere));
}

TEST_F(IniFile, FileThatCouldNotBeOpenedIsNeverOverwritten) {
  std::string path = FreshPath("locked.ini");
  const std::string original = "[Keep]\r\nall = of this\r\n";
  WriteBytes(path, original);
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);

  EXPECT_EQ(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("Keep"), 0);
  EXPECT_EQ(ReadIniString("all", "d"), "d");
  WriteIniString("new", "1");
  CloseHandle(lock);  // the file is free again by the time it is closed
  CloseIniFile();
  EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(IniFile, ReadOnlyFileIsReadButNeverWritten) {
  std::string path = FreshPath("attr-readonly.ini");
  const std::string original = "[A]\nk=1\n";
  WriteBytes(path, original);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("A"), 1);
  EXPECT_EQ(ReadIniString("k"), "1");
  WriteIniString("k", "2");
  EXPECT_EQ(ReadIniString("k"), "2");  // the change is seen in memory only
  CloseIniFile();

  EXPECT_EQ(ReadBytes(path), original);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(IniFile, FileOthersHoldWithoutWriteSharingIsOnlyRead) {
  std::string path = FreshPath("held.ini");
  const std::string original = "[A]\nk=1\n";
  WriteBytes(path, original);
  HANDLE holder =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  EXPECT_NE(OpenIniFile(path), 0);
  EXPECT_EQ(SelectIniGroup("a"), 1);
  EXPECT_EQ(ReadIniNumber("K", 0), 1);
  WriteIniString("k", "2");
  CloseHandle(holder);  // even with the file free again, the read-only handle cannot save
  CloseIniFile();
  EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(IniFile, OpeningAnotherFileSavesThePreviousOne) {
  std::string first = FreshPath("first.ini");
  std::string second = FreshPath("second.ini");
  WriteBytes(first, "[A]\n");
  WriteBytes(second, "[B]\nb=2\n");

  ASSERT_NE(OpenIniFile(first), 0);
  SelectIniGroup("A");
  WriteIniString("a", "1");
  ASSERT_NE(OpenIniFile(second), 0);
  EXPECT_EQ(ReadBytes(first), "[A]\r\na = 1\r\n");

  // The new file starts in its leading section with nothing pending.
  EXPECT_EQ(ReadIniString("a", "d"), "d");
  SelectIniGroup("B");
  EXPECT_EQ(ReadIniNumber("b", 0), 2);
  CloseIniFile();
  EXPECT_EQ(ReadBytes(second), "[B]\nb=2\n");
}

TEST_F(IniFile, ClosedStateIsHarmless) {
  CloseIniFile();
  CloseIniFile();
  EXPECT_EQ(SelectIniGroup("A"), 0);
  EXPECT_EQ(SelectIniGroup(""), 0);
  EXPECT_EQ(ReadIniString("k", "d"), "d");
  EXPECT_EQ(ReadIniNumber("k", 5), 5);
  WriteIniString("k", "v");
  EXPECT_FALSE(OpenIniDocument().Modified());
  CloseIniFile();
}

}  // namespace
