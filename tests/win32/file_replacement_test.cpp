/*
 * Tests reading a file's version summary, the text of its version row, and the dialog that asks
 * before one file replaces another. Helpers build a version resource byte by byte and write it as
 * the only resource of a copy of version.dll, so each case controls its language, code page,
 * string table key and strings. Answerer objects watch for a window with a given caption, let a
 * callback read its controls and return the button to press, and Wait reports whether the window
 * was seen. ReplaceFileByVersion is checked for copying a new file without asking, following a Yes
 * or No answer, ignoring close requests, and showing an error box when the copy fails.
 */
#include "package/file_replacement.h"
#include "ui/version_dialog.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/interface_texts.h"
#include "dialog_helpers.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/window.h"
#include "win32_helpers.h"

namespace {
// ---- Files with a version resource of our own making ------------------------------------------

std::string Utf16(const std::string& ascii) {
  // Widens ASCII to UTF-16LE by putting a zero byte after each character, then adds a two-byte
  // terminator; for example "ab" becomes the six bytes a,0,b,0,0,0.
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  out.append(2, '\0');
  return out;
}

// Appends zero bytes until the size is a multiple of 4: a 30-byte string grows to 32, and a
// 32-byte one is left alone.
void PadTo4(std::string& data) {
  while (data.size() % 4) data += '\0';
}

// One block of a version resource: length, value length, type, key, value, children; the key and
// the value each end on a 4-byte boundary.
std::string Block(const std::string& key, const std::string& value, WORD valueLength, WORD type,
                  const std::string& children) {
  // Six placeholder bytes hold the three WORD header fields, which are written at the end once the
  // block's total length is known.
  std::string out(6, '\0');
  out += Utf16(key);
  // The key starts at offset 6; padding puts the value on a 4-byte boundary. For example,
  // "Translation" takes 24 bytes, ending at 30, so the value starts at 32.
  PadTo4(out);
  out += value;
  // Children are aligned only when there are any, so a leaf block holds no padding after its
  // value.
  if (!children.empty()) PadTo4(out);
  out += children;
  // The length is taken before the final padding, so it covers header, key, value and children but
  // not the trailing pad bytes.
  WORD header[3] = {static_cast<WORD>(out.size()), valueLength, type};
  out.replace(0, 6, reinterpret_cast<const char*>(header), 6);
  // The trailing pad puts the next sibling on a 4-byte boundary; the parent's length counts it
  // because it becomes part of the parent's children string.
  PadTo4(out);
  return out;
}

// Describes one version resource for Build. The defaults give language 0x0409 with code page
// 0x04B0. When translation is false, the VarFileInfo block is left out entirely.
struct VersionResource {
  WORD language = 0x0409;
  WORD codePage = 0x04B0;
  bool translation = true;
  std::string table;  // key of the string table; empty: formed from language and code page
  std::vector<std::pair<std::string, std::string>> strings;
};

std::string Build(const VersionResource& resource) {
  // Each string's value length counts UTF-16 characters including the terminator, so "2.0" gives
  // 4. Type 1 marks text, and type 0 marks binary data.
  std::string strings;
  for (const auto& [name, text] : resource.strings)
    strings += Block(name, Utf16(text), static_cast<WORD>(text.size() + 1), 1, "");
  char key[9];
  // The string table key is eight hex digits, language first. 0x0407 with 0x04B0 gives "040704B0",
  // and 65001 gives "0409FDE9". The buffer holds those eight digits and the terminator.
  wsprintfA(key, "%04X%04X", resource.language, resource.codePage);
  std::string table = Block(resource.table.empty() ? key : resource.table, "", 0, 1, strings);
  std::string children = Block("StringFileInfo", "", 0, 1, table);
  if (resource.translation) {
    WORD words[2] = {resource.language, resource.codePage};
    // The Translation value is the raw language and code page word pair, 4 bytes of binary data,
    // which readers use to find the string table key.
    std::string var = Block("Translation", std::string(reinterpret_cast<char*>(words), 4), 4, 0, "");
    children += Block("VarFileInfo", "", 0, 1, var);
  }
  // Only the signature and structure version are set. All numeric version fields stay zero, so any
  // version text the tests see comes from the string table.
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x10000;
  return Block("VS_VERSION_INFO", std::string(reinterpret_cast<char*>(&fixed), sizeof fixed),
               sizeof fixed, 0, children);
}

// The result of GetSystemDirectoryA is not checked; the path is the system folder joined with the
// name.
std::string SystemFile(const char* name) {
  char folder[MAX_PATH];
  GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

// A program file (a copy of a system DLL) whose only resource is the given version resource.
bool WriteVersionedFile(const std::string& path, const VersionResource& resource) {
  // Copying a system DLL gives a loadable image to hold the resource; FALSE lets the copy
  // overwrite an existing file of that name.
  if (!CopyFileA(SystemFile("version.dll").c_str(), path.c_str(), FALSE)) return false;
  HANDLE update = BeginUpdateResourceA(path.c_str(), TRUE);
  if (!update) return false;
  std::string data = Build(resource);
  // Resource type 16 is RT_VERSION, written with ID 1 in the neutral language.
  if (!UpdateResourceA(update, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), data.data(),
                       static_cast<DWORD>(data.size()))) {
    // On failure, passing TRUE discards the pending update and leaves the plain copy on disk.
    EndUpdateResourceA(update, TRUE);
    return false;
  }
  // FALSE commits the update, so success here means the resource was actually written to the file.
  return EndUpdateResourceA(update, FALSE) != 0;
}

// Sets the creation time to a local date and time. Where the file system keeps no settable
// creation time (Wine on Linux), the time stays as the system reports it; the expected text is
// then formed from that report, by other calls than the code under test uses.
std::string SetCreationTime(const std::string& path, WORD year, WORD month, WORD day, WORD hour,
                            WORD minute) {
  // SYSTEMTIME fields are year, month, day of week, day, hour, minute, second and milliseconds.
  // The local time is converted to UTC using the current time zone.
  SYSTEMTIME local{year, month, 0, day, hour, minute, 0, 0}, universal;
  FILETIME time;
  if (TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) &&
      SystemTimeToFileTime(&universal, &time)) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // A failed conversion, open or SetFileTime is not reported; the returned text is read back
      // from the file either way.
      SetFileTime(file, &time, nullptr, nullptr);
      CloseHandle(file);
    }
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  // "?" cannot match any formatted date, so a file whose attributes cannot be read fails the
  // comparison that uses this text.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return "?";
  FILETIME localTime;
  SYSTEMTIME shown;
  FileTimeToLocalFileTime(&data.ftCreationTime, &localTime);
  FileTimeToSystemTime(&localTime, &shown);
  char text[32];
  // The format is year-month-day, two spaces, then hours and minutes, for example "2006-03-05
  // 09:41".
  wsprintfA(text, "%04u-%02u-%02u  %02u:%02u", shown.wYear, shown.wMonth, shown.wDay, shown.wHour,
            shown.wMinute);
  return text;
}

// The system's own name of a language, as the dialog shows it.
std::string LanguageName(WORD language) {
  // VerLanguageNameA is resolved at run time. If it cannot be found, the zeroed buffer yields an
  // empty name.
  HMODULE version = LoadLibraryA("version.dll");
  auto name = reinterpret_cast<DWORD(WINAPI*)(DWORD, LPSTR, DWORD)>(
      reinterpret_cast<void*>(GetProcAddress(version, "VerLanguageNameA")));
  char text[128] = {};
  if (name) name(language, text, sizeof text);
  FreeLibrary(version);
  return text;
}

// Returns 0 when GetFileVersionInfoSizeA cannot be resolved or when the file has no version
// information.
DWORD VersionBlockSize(const std::string& path) {
  HMODULE version = LoadLibraryA("version.dll");
  auto size = reinterpret_cast<DWORD(WINAPI*)(LPCSTR, LPDWORD)>(
      reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeA")));
  DWORD handle = 0;
  DWORD result = size ? size(path.c_str(), &handle) : 0;
  FreeLibrary(version);
  return result;
}

// The exact dialog caption, including its leading space and two spaces before the quoted file
// name; answerers find the dialog by this text.
std::string Caption(const std::string& fileName) { return " Copy File  '" + fileName + "'"; }
}  // namespace

TEST(ReadVersionSummary, FirstTranslationGivesVersionDescriptionAndLanguage) {
  TempFolder folder("kvver");
  struct Case {
    const char* name;
    VersionResource resource;
    VersionSummary expected;
    bool languageKnown;  // the language name is the system's name of the translation's language
  };
  // In "other_table" the translation leads to the key 040904B0, but the only table is 040904E4, so
  // no strings are found while the language is still named. In "no_translation" the strings exist,
  // but without VarFileInfo the summary is left empty.
  const Case cases[] = {
      {"german", {0x0407, 0x04B0, true, "", {{"FileVersion", "1.2.3.4"}, {"FileDescription", "Demo Tool"}}},
       {"1.2.3.4", "Demo Tool", ""}, true},
      // Code page 65001 is looked up under the key 0409FDE9.
      {"utf8", {0x0409, 65001, true, "", {{"FileDescription", "Unicode Tool"}, {"FileVersion", "2.0"}}},
       {"2.0", "Unicode Tool", ""}, true},
      {"description_only", {0x0409, 0x04E4, true, "", {{"FileDescription", "No Version"}}},
       {"", "No Version", ""}, true},
      // The translation names a string table the file does not have.
      {"other_table", {0x0409, 0x04B0, true, "040904E4", {{"FileVersion", "3.0"}}},
       {"", "", ""}, true},
      // A version block of more than 32767 bytes is read like any other.
      {"large", {0x0409, 0x04B0, true, "", {{"FileVersion", "6.1"}, {"Comments", std::string(15000, 'c')}}},
       {"6.1", "", ""}, true},
      // Without a translation entry nothing is read, though strings exist.
      {"no_translation", {0x0409, 0x04B0, false, "", {{"FileVersion", "4.0"}}}, {"", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.path() + c.name + ".dll";
    ASSERT_TRUE(WriteVersionedFile(path, c.resource));
    // Confirms that the "large" file's version block really is larger than 32767 bytes, so the
    // case cannot pass without testing that size.
    if (std::string(c.name) == "large") EXPECT_GT(VersionBlockSize(path), 32767u);
    VersionSummary summary = ReadVersionSummary(path);
    EXPECT_EQ(summary.fileVersion, c.expected.fileVersion);
    EXPECT_EQ(summary.description, c.expected.description);
    if (c.languageKnown) {
      EXPECT_FALSE(summary.languageName.empty());
      // The expected name comes from the system's own VerLanguageNameA, so the check holds
      // whatever the system's display language is.
      EXPECT_EQ(summary.languageName, LanguageName(c.resource.language));
    } else {
      EXPECT_EQ(summary.languageName, "");
    }
  }
  // If LanguageName returned the same text for every language, the comparison above would prove
  // nothing; two different languages must give different names.
  EXPECT_NE(LanguageName(0x0407), LanguageName(0x0409)) << "the name follows the language";
}

TEST(ReadVersionSummary, FilesWithoutVersionInformationGiveEmptyValues) {
  TempFolder folder("kvver");
  ASSERT_TRUE(WriteFileText(folder.path() + "empty.dll", ""));
  ASSERT_TRUE(WriteFileText(folder.path() + "text.txt", "plain text, no resources"));
  ASSERT_TRUE(WriteFileText(folder.path() + "MZ.exe", std::string("MZ") + std::string(200, '\x01')));
  // The paths cover a file that does not exist, a zero-byte file, plain text, a file that only
  // begins with "MZ", and the folder itself; each must give an all-empty summary.
  const std::string paths[] = {
      folder.path() + "missing.dll", folder.path() + "empty.dll", folder.path() + "text.txt",
      folder.path() + "MZ.exe",      folder.path(),
  };
  for (const std::string& path : paths) {
    VersionSummary summary = ReadVersionSummary(path);
    EXPECT_EQ(summary.fileVersion, "") << path;
    EXPECT_EQ(summary.description, "") << path;
    EXPECT_EQ(summary.languageName, "") << path;
  }
  // The system's own programs carry version resources.
  VersionSummary system = ReadVersionSummary(SystemFile("comctl32.dll"));
  EXPECT_FALSE(system.fileVersion.empty());
  EXPECT_FALSE(system.languageName.empty());
}

TEST(VersionRowText, FileVersionElseLocalCreationTime) {
  TempFolder folder("kvver");
  const std::string plain = folder.path() + "readme.txt";
  ASSERT_TRUE(WriteFileText(plain, "no version"));
  // The expected text is the creation time as the file system reports it after the attempt to set
  // it.
  const std::string created = SetCreationTime(plain, 2006, 3, 5, 9, 41);
  EXPECT_EQ(VersionRowText(plain, ReadVersionSummary(plain)), created);
  // An empty summary falls back to the creation time in the same way as a summary read from a file
  // without a version resource.
  EXPECT_EQ(VersionRowText(plain, VersionSummary{}), created);
  // A file that does not exist has no creation time, so the row text is empty.
  EXPECT_EQ(VersionRowText(folder.path() + "missing.txt", VersionSummary{}), "");

  const std::string versioned = folder.path() + "tool.dll";
  ASSERT_TRUE(WriteVersionedFile(versioned, {0x0409, 0x04B0, true, "", {{"FileDescription", "Tool"}}}));
  const std::string versionedCreated = SetCreationTime(versioned, 2010, 7, 1, 8, 5);
  EXPECT_EQ(VersionRowText(versioned, ReadVersionSummary(versioned)), versionedCreated)
      << "a description without FileVersion still shows the date";
  // The version comes from the summary argument, not from the file: this file has no FileVersion
  // string, yet "5.6.7" is shown.
  EXPECT_EQ(VersionRowText(versioned, VersionSummary{"5.6.7", "", ""}), "5.6.7");
}

TEST(ReplaceFileByVersion, MissingDestinationIsCopiedWithoutQuestion) {
  TempFolder folder("kvrep");
  const std::string source = folder.path() + "new.txt";
  ASSERT_TRUE(WriteFileText(source, "new content"));
  const std::string destination = folder.path() + "installed.txt";
  // The callback would answer No if a dialog appeared; Wait returning false shows that no window
  // with this caption was seen.
  WindowAnswerer answerer(Caption("new.txt"), [](HWND) { return int(kVersionNo); }, 1500);
  EXPECT_TRUE(ReplaceFileByVersion(source, destination));
  EXPECT_FALSE(answerer.Wait()) << "no dialog for a new file";
  EXPECT_EQ(ReadFileText(destination), "new content");
}

TEST(ReplaceFileByVersion, ExistingDestinationAsksAndFollowsTheAnswer) {
  struct Case {
    const char* name;
    int answer;
    bool replaced;
  };
  const Case cases[] = {{"no", kVersionNo, false}, {"yes", kVersionYes, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("kvrep");
    TempFolder target("kvdst");
    // The same version on both sides still asks.
    const VersionResource same{0x0409, 0x04B0, true, "", {{"FileVersion", "1.0"}}};
    const std::string source = folder.path() + "Tool.dll";
    const std::string destination = target.path() + "Tool.dll";
    ASSERT_TRUE(WriteVersionedFile(source, same));
    ASSERT_TRUE(WriteVersionedFile(destination, same));
    // Appending text makes the source bytes differ from the destination while the version resource
    // stays the same, so a replacement can be seen in the file contents.
    ASSERT_TRUE(WriteFileText(source, ReadFileText(source) + "new build"));
    const std::string before = ReadFileText(destination);

    WindowAnswerer answerer(Caption("Tool.dll"), [&](HWND) { return c.answer; });
    EXPECT_EQ(ReplaceFileByVersion(source, destination), c.replaced);
    EXPECT_TRUE(answerer.Wait());
    // No leaves the destination's bytes unchanged, while Yes makes the destination equal to the
    // source.
    EXPECT_EQ(ReadFileText(destination), c.replaced ? ReadFileText(source) : before);
    EXPECT_EQ(FindOwnWindow(kUiWindowClass, Caption("Tool.dll")), nullptr) << "dialog closed";
  }
}

TEST(ReplaceFileByVersion, DialogComparesBothFilesAndIgnoresCloseRequests) {
  TempFolder folder("kvrep");
  const std::string destination = folder.path() + "installed\\notes.txt";
  // The subfolder is created before the destination file is written into it.
  folder.Make("installed\\");
  ASSERT_TRUE(WriteFileText(destination, "current"));
  const std::string created = SetCreationTime(destination, 2006, 3, 5, 9, 41);
  const std::string source = folder.path() + "notes.txt";
  // The source has a .txt name but is a DLL copy carrying a German version resource, so the
  // dialog's new side shows version, language and description.
  ASSERT_TRUE(WriteVersionedFile(
      source, {0x0407, 0x04B0, true, "", {{"FileVersion", "2.5.0.1"}, {"FileDescription", "Release Notes"}}}));

  // A main window stands in for the wizard, which the dialog disables while it is open.
  WindowOptions options;
  options.number = 1;
  options.caption = " Wizard";
  options.clientWidth = 480;
  options.clientHeight = 335;
  HWND wizard = CreateTopWindow(options);
  ASSERT_NE(wizard, nullptr);
  ShowWindow(wizard, SW_SHOW);
  SetMainWindow(wizard);

  struct Seen {
    std::string values[6], labels[3], question, yes, no, frameOld, frameNew;
    RECT client{};
    LONG style = 0;
    bool wizardEnabled = true;
    bool survivedClose = false;
    LOGFONTA questionFont{};
  } seen;
  WindowAnswerer answerer(Caption("notes.txt"), [&](HWND dialog) {
    const int values[6] = {kVersionOldVersion, kVersionOldLanguage, kVersionOldDescription,
                           kVersionNewVersion, kVersionNewLanguage, kVersionNewDescription};
    // All control texts are read inside the callback, while the dialog is still open, and are
    // checked only after ReplaceFileByVersion returns.
    for (int i = 0; i < 6; ++i) seen.values[i] = ControlTextOf(dialog, values[i]);
    seen.question = ControlTextOf(dialog, kVersionQuestion);
    seen.frameOld = ControlTextOf(dialog, kVersionFrameOld);
    seen.frameNew = ControlTextOf(dialog, kVersionFrameNew);
    seen.yes = ControlTextOf(dialog, kVersionYes);
    seen.no = ControlTextOf(dialog, kVersionNo);
    GetClientRect(dialog, &seen.client);
    seen.style = GetWindowLongA(dialog, GWL_STYLE);
    seen.wizardEnabled = IsWindowEnabled(wizard);
    DWORD_PTR font = 0;
    SendMessageTimeoutA(FindControl(dialog, kVersionQuestion), WM_GETFONT, 0, 0, SMTO_NORMAL,
                        5000, &font);
    // WM_GETFONT returns the question control's font handle; GetObjectA fills a LOGFONT for the
    // face name and weight checks.
    GetObjectA(reinterpret_cast<HFONT>(font), sizeof seen.questionFont, &seen.questionFont);
    Sleep(500);
    SaveScreenshot("version-dialog");

    // Close requests of every kind leave the dialog open. The dialog's thread handles posted
    // messages in order, and the events a message makes before it takes the next message: once
    // the Yes button shows the pushed state posted after the requests, they have been acted on.
    DWORD_PTR ignored = 0;
    // WM_CLOSE and the SC_CLOSE system command are sent and wait for handling; Escape is posted to
    // the dialog's queue.
    SendMessageTimeoutA(dialog, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &ignored);
    SendMessageTimeoutA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 5000, &ignored);
    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    HWND yes = FindControl(dialog, kVersionYes);
    // Posted after the Escape key, so the button shows the pushed state only once the messages
    // before it have been handled.
    PostMessageA(yes, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(WaitUntil([&] {
      DWORD_PTR state = 0;
      // The wait also ends if the button's window is gone; a dialog that closed then shows up as
      // survivedClose being false, rather than as a hang.
      return !IsWindow(yes) ||
             (SendMessageTimeoutA(yes, BM_GETSTATE, 0, 0, SMTO_NORMAL, 5000, &state) &&
              (state & BST_PUSHED));
    }));
    // One more message through the dialog's thread: the events of the close requests are taken.
    SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    seen.survivedClose = IsWindow(dialog) && IsWindowVisible(dialog);
    // Clears the pushed state before the callback answers No.
    PostMessageA(yes, BM_SETSTATE, FALSE, 0);
    return int(kVersionNo);
  });
  EXPECT_FALSE(ReplaceFileByVersion(source, destination));
  ASSERT_TRUE(answerer.Wait());
  // After the dialog closes, the wizard must be enabled again.
  EXPECT_TRUE(IsWindowEnabled(wizard)) << "enabled again after the dialog";
  SetMainWindow(nullptr);
  DestroyWindow(wizard);
  // Drains the events left by the wizard and the dialog until PollEvent reports none.
  while (PollEvent().type != EventType::kNone) {
  }

  // The current file is plain text with no version resource, so its version row shows its creation
  // date while language and description show the placeholder.
  EXPECT_EQ(seen.values[0], created);
  EXPECT_EQ(seen.values[1], "--- not available ---");
  EXPECT_EQ(seen.values[2], "--- not available ---");
  EXPECT_EQ(seen.values[3], "2.5.0.1");
  EXPECT_EQ(seen.values[4], LanguageName(0x0407));
  EXPECT_EQ(seen.values[5], "Release Notes");
  EXPECT_EQ(seen.question, "Replace the current file with this file version?");
  EXPECT_EQ(seen.frameOld, "Current File Version");
  EXPECT_EQ(seen.frameNew, "New File Version");
  EXPECT_EQ(seen.yes, "Yes");
  EXPECT_EQ(seen.no, "No");
  // The client area must be exactly 340 by 236.
  EXPECT_EQ(seen.client.right, 340);
  EXPECT_EQ(seen.client.bottom, 236);
  EXPECT_TRUE(seen.style & WS_CAPTION);
  EXPECT_FALSE(seen.style & WS_SYSMENU) << "no system menu, no close box";
  EXPECT_FALSE(seen.wizardEnabled);
  EXPECT_TRUE(seen.survivedClose);
  // The question is shown in bold Arial, weight 700.
  EXPECT_STREQ(seen.questionFont.lfFaceName, "Arial");
  EXPECT_EQ(seen.questionFont.lfWeight, 700);
  EXPECT_EQ(ReadFileText(destination), "current");
}

TEST(ReplaceFileByVersion, DialogShowsTheSystemsOwnVersionResource) {
  TempFolder folder("kvrep");
  const std::string destination = folder.path() + "comctl32.dll";
  ASSERT_TRUE(WriteFileText(destination, "old"));
  const std::string source = SystemFile("comctl32.dll");
  // The expected values come from the same ReadVersionSummary call, so the test checks only that
  // the dialog shows what that call reads.
  const VersionSummary expected = ReadVersionSummary(source);
  ASSERT_FALSE(expected.fileVersion.empty());

  std::string shown[3];
  WindowAnswerer answerer(Caption("comctl32.dll"), [&](HWND dialog) {
    shown[0] = ControlTextOf(dialog, kVersionNewVersion);
    shown[1] = ControlTextOf(dialog, kVersionNewLanguage);
    shown[2] = ControlTextOf(dialog, kVersionNewDescription);
    return int(kVersionNo);
  });
  EXPECT_FALSE(ReplaceFileByVersion(source, destination));
  ASSERT_TRUE(answerer.Wait());
  EXPECT_EQ(shown[0], expected.fileVersion);
  EXPECT_EQ(shown[1], expected.languageName);
  // An empty description is shown as the placeholder text.
  EXPECT_EQ(shown[2], expected.description.empty() ? "--- not available ---" : expected.description);
}

TEST(CopyFileWithAdminRetry, FailedCopyShowsTheCopyErrorBox) {
  TempFolder folder("kvrep");
  const std::string source = folder.path() + "new.txt";
  ASSERT_TRUE(WriteFileText(source, "new"));

  // A destination in a folder that does not exist: copied at once, which fails.
  {
    // Waits for a message box with this caption, presses OK, and records whether it was found and
    // its text.
    DialogAnswerer box("Error - Copy File", IDOK);
    // The destination does not exist, so no question is asked and the failing copy goes straight
    // to the error box.
    EXPECT_FALSE(ReplaceFileByVersion(source, folder.path() + "no such folder\\new.txt"));
    const SeenDialog& seen = box.Wait();
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Copying file(s) failed.");
  }
  // A folder standing where the file should go counts as no file, and the copy onto it fails.
  {
    // Make creates a folder named taken.txt where the destination file would go.
    folder.Make("taken.txt\\");
    DialogAnswerer box("Error - Copy File", IDOK);
    EXPECT_FALSE(ReplaceFileByVersion(source, folder.path() + "taken.txt"));
    EXPECT_TRUE(box.Wait().found);
  }
  // A destination that another program holds open without sharing: asked first, then Yes, then
  // the copy fails.
  {
    const std::string destination = folder.path() + "locked.txt";
    ASSERT_TRUE(WriteFileText(destination, "locked"));
    // Share mode 0 lets no other open succeed while this handle is held, so the copy after Yes
    // fails.
    HANDLE held = CreateFileA(destination.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    WindowAnswerer dialog(Caption("new.txt"), [](HWND) { return int(kVersionYes); });
    DialogAnswerer box("Error - Copy File", IDOK);
    EXPECT_FALSE(ReplaceFileByVersion(source, destination));
    EXPECT_TRUE(dialog.Wait());
    EXPECT_TRUE(box.Wait().found);
    CloseHandle(held);
    // The held file keeps its content, since the failed copy changed nothing.
    EXPECT_EQ(ReadFileText(destination), "locked");
  }
  // A copy that works shows nothing.
  EXPECT_TRUE(CopyFileWithAdminRetry(source, folder.path() + "copy.txt"));
  EXPECT_EQ(ReadFileText(folder.path() + "copy.txt"), "new");
}
