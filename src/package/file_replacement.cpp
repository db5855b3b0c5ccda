/*
 * Shows the version information of an existing file and of its replacement side by side, and
 * copies only when the user agrees. ReplaceFileByVersion copies at once when nothing is at the
 * destination. Otherwise it reads both summaries through Version.dll, loaded at run time, and
 * fills the dialog's texts. It then disables the wizard window while WaitForVersionAnswer runs,
 * and re-enables it before the dialog closes. Every copy goes through CopyFileWithAdminRetry,
 * which on final failure sets g_run.filesNotWritten and shows the copy error box.
 */
#include "package/file_replacement.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/interface_texts.h"
#include "core/text.h"
#include "core/version_key.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/run_state.h"
#include "platform/system_library.h"
#include "ui/login_window.h"
#include "ui/message_box.h"
#include "ui/version_dialog.h"
#include "ui/window.h"

namespace {
// Version blocks are a few kilobytes; anything near this is not a version resource worth reading
// and would only cost memory.
constexpr DWORD kMaxVersionBlock = 4u << 20;

using GetSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
using LanguageNameFn = DWORD(WINAPI*)(DWORD, LPSTR, DWORD);

// The string value at `path`, read no further than the block (a resource without its NUL must
// not lead the read past the buffer) nor than the length the system reported.
std::string QueryString(QueryFn query, const char* block, DWORD blockSize, const std::string& path) {
  void* value = nullptr;
  UINT length = 0;
  // A failed query or a null value gives an empty string, which RowsOf shows as the NotAvailable
  // text.
  if (!query(block, path.c_str(), &value, &length) || !value) return {};
  const char* text = static_cast<const char*>(value);
  size_t limit = length;
  // Example: a 1000-byte block with the text at offset 990 and a reported length of 40 limits the
  // read to 10 bytes.
  if (text >= block && text < block + blockSize)
    limit = static_cast<size_t>(block + blockSize - text);
  return std::string(text, strnlen(text, limit));
}

VersionRows RowsOf(const std::string& path, const VersionSummary& summary) {
  // Only the language and description rows fall back to NotAvailable. The version row falls back
  // to the creation date through VersionRowText instead.
  const std::string& notAvailable = Text("FileVersion", "NotAvailable");
  return {VersionRowText(path, summary),
          summary.languageName.empty() ? notAvailable : summary.languageName,
          summary.description.empty() ? notAvailable : summary.description};
}

void ReadDialogTexts(VersionDialogTexts& texts) {
  // Row i of this table, a group and key pair for Text, fills texts[i]. It has kVersionTextCount
  // rows.
  static constexpr const char* kKeys[kVersionTextCount][2] = {
      {"FileVersion", "Window"},  {"FileVersion", "FrameOld"}, {"FileVersion", "FrameNew"},
      {"FileVersion", "Msg"},     {"FileVersion", "Version"},  {"FileVersion", "Lang"},
      {"FileVersion", "Desc"},    {"Buttons", "Yes"},          {"Buttons", "No"},
  };
  for (int i = 0; i < kVersionTextCount; ++i) texts[i] = Text(kKeys[i][0], kKeys[i][1]);
}
}  // namespace

VersionSummary ReadVersionSummary(const std::string& path) {
  VersionSummary summary;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A missing path, a folder or an empty file gives an empty summary without loading the library.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0))
    return summary;

  LibraryHandle version(LoadSystemLibrary("version.dll"));
  if (!version.Valid()) return summary;
  auto getSize = ProcAddress<GetSizeFn>(version.Get(), "GetFileVersionInfoSizeA");
  auto getInfo = ProcAddress<GetInfoFn>(version.Get(), "GetFileVersionInfoA");
  auto query = ProcAddress<QueryFn>(version.Get(), "VerQueryValueA");
  auto languageName = ProcAddress<LanguageNameFn>(version.Get(), "VerLanguageNameA");
  // All four functions must be found; if any one is missing, the summary stays empty.
  if (!getSize || !getInfo || !query || !languageName) return summary;

  DWORD handle = 0;
  DWORD size = getSize(path.c_str(), &handle);
  // Zero means the file has no version resource, and anything above kMaxVersionBlock is refused
  // before allocating.
  if (size == 0 || size > kMaxVersionBlock) return summary;
  std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
  if (!block || !getInfo(path.c_str(), 0, size, block.get())) return summary;

  void* value = nullptr;
  UINT length = 0;
  // A translation entry is two 16-bit words; a shorter value is not one.
  if (!query(block.get(), "\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
    return summary;
  // Copied rather than cast, since the value need not be aligned. The first word is the language
  // and the second the code page, and both go into TranslationKey.
  uint16_t words[2];
  std::memcpy(words, value, sizeof(words));
  const std::string key = TranslationKey(words[0], words[1]);

  // Some systems count the terminating NUL in the returned length, so the text is taken up to
  // its NUL, within the buffer.
  char name[128] = {};
  // The buffer starts zeroed and is read with strnlen, so a name filling all 128 bytes stays
  // inside the array.
  if (languageName(words[0], name, sizeof(name)) > 0)
    summary.languageName.assign(name, strnlen(name, sizeof(name)));

  // With this prefix, the queried paths look like "\StringFileInfo\<key>\FileVersion".
  const std::string prefix = "\\StringFileInfo\\" + key + "\\";
  summary.fileVersion = QueryString(query, block.get(), size, prefix + "FileVersion");
  summary.description = QueryString(query, block.get(), size, prefix + "FileDescription");
  return summary;
}

std::string VersionRowText(const std::string& path, const VersionSummary& summary) {
  if (!summary.fileVersion.empty()) return summary.fileVersion;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Any failure here, or in the time conversion below, yields an empty row text.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  SYSTEMTIME universal, local;
  if (!FileTimeToSystemTime(&data.ftCreationTime, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return {};
  return FormatFileDate(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute);
}

bool CopyFileWithAdminRetry(const std::string& newFile, const std::string& destination) {
  auto copy = [&] { return CopyFileA(newFile.c_str(), destination.c_str(), FALSE) != 0; };
  if (WithAdministratorRetry(copy)) return true;
  g_run.filesNotWritten = true;
  ShowCopyError();
  return false;
}

bool ReplaceFileByVersion(const std::string& newFile, const std::string& destination) {
  if (!FileExists(destination)) return CopyFileWithAdminRetry(newFile, destination);

  const VersionSummary current = ReadVersionSummary(destination);
  const VersionSummary offered = ReadVersionSummary(newFile);
  VersionDialogTexts texts;
  ReadDialogTexts(texts);
  HWND dialog = OpenVersionDialog(FileNamePart(newFile), texts);
  // When the dialog cannot open, the existing file stays, and neither the flag nor the error box
  // is raised.
  if (!dialog) return false;

  HWND wizard = MainWindow();
  if (wizard) EnableWindow(wizard, FALSE);
  ShowVersionRows(dialog, RowsOf(destination, current), RowsOf(newFile, offered));

  // A No answer skips the copy through short-circuiting, so it sets no flag and shows no error
  // box.
  const bool copied = WaitForVersionAnswer(dialog) && CopyFileWithAdminRetry(newFile, destination);

  if (wizard) EnableWindow(wizard, TRUE);
  CloseVersionDialog(dialog);
  return copied;
}
