#include "package/file_replacement.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/interface_texts.h"
#include "core/text.h"
#include "core/version_key.h"
#include "setup/admin.h"
#include "setup/file_system.h"
#include "setup/system_library.h"
#include "setup/win32_handles.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/fonts.h"
#include "ui/window.h"
#include "wizard/message_box.h"

namespace {
// Version blocks are a few kilobytes; anything near this is not a version resource worth reading
// and would only cost memory.
constexpr DWORD kMaxVersionBlock = 4u << 20;

using GetSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
using LanguageNameFn = DWORD(WINAPI*)(DWORD, LPSTR, DWORD);

template <class Fn>
Fn Function(const LibraryHandle& library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), name)));
}

// The string value at `path`, read no further than the block (a resource without its NUL must
// not lead the read past the buffer) nor than the length the system reported.
std::string QueryString(QueryFn query, const char* block, DWORD blockSize, const std::string& path) {
  void* value = nullptr;
  UINT length = 0;
  if (!query(block, path.c_str(), &value, &length) || !value) return {};
  const char* text = static_cast<const char*>(value);
  size_t limit = length;
  if (text >= block && text < block + blockSize)
    limit = static_cast<size_t>(block + blockSize - text);
  return std::string(text, strnlen(text, limit));
}

struct DialogRow {
  int number;
  ControlKind kind;
  int x, y, width, height;
  const char* group;  // text source; null for an empty value text
  const char* key;
};

// Control numbers of the labels, which nothing addresses later.
enum : int {
  kOldVersionLabel = 42,
  kOldLanguageLabel,
  kOldDescriptionLabel,
  kNewVersionLabel = 50,
  kNewLanguageLabel,
  kNewDescriptionLabel,
};

const DialogRow kDialogRows[] = {
    {kVersionFrameOld, ControlKind::kGroupFrame, 10, 5, 320, 85, "FileVersion", "FrameOld"},
    {kOldVersionLabel, ControlKind::kRightText, 20, 25, 80, 15, "FileVersion", "Version"},
    {kOldLanguageLabel, ControlKind::kRightText, 20, 45, 80, 15, "FileVersion", "Lang"},
    {kOldDescriptionLabel, ControlKind::kRightText, 20, 65, 80, 15, "FileVersion", "Desc"},
    {kVersionOldVersion, ControlKind::kValueText, 105, 25, 215, 15, nullptr, nullptr},
    {kVersionOldLanguage, ControlKind::kValueText, 105, 45, 215, 15, nullptr, nullptr},
    {kVersionOldDescription, ControlKind::kValueText, 105, 65, 215, 15, nullptr, nullptr},
    {kVersionQuestion, ControlKind::kText, 10, 100, 320, 15, "FileVersion", "Msg"},
    {kVersionFrameNew, ControlKind::kGroupFrame, 10, 120, 320, 85, "FileVersion", "FrameNew"},
    {kNewVersionLabel, ControlKind::kRightText, 20, 140, 80, 15, "FileVersion", "Version"},
    {kNewLanguageLabel, ControlKind::kRightText, 20, 160, 80, 15, "FileVersion", "Lang"},
    {kNewDescriptionLabel, ControlKind::kRightText, 20, 180, 80, 15, "FileVersion", "Desc"},
    {kVersionNewVersion, ControlKind::kValueText, 105, 140, 215, 15, nullptr, nullptr},
    {kVersionNewLanguage, ControlKind::kValueText, 105, 160, 215, 15, nullptr, nullptr},
    {kVersionNewDescription, ControlKind::kValueText, 105, 180, 215, 15, nullptr, nullptr},
    {kVersionYes, ControlKind::kPushButton, 100, 210, 60, 20, "Buttons", "Yes"},
    {kVersionNo, ControlKind::kPushButton, 180, 210, 60, 20, "Buttons", "No"},
};

const std::string& OrNotAvailable(const std::string& value) {
  return value.empty() ? Text("FileVersion", "NotAvailable") : value;
}

void FillRows(HWND dialog, int versionNumber, const std::string& path,
              const VersionSummary& summary) {
  SetControlText(FindControl(dialog, versionNumber), VersionRowText(path, summary));
  SetControlText(FindControl(dialog, versionNumber + 1), OrNotAvailable(summary.languageName));
  SetControlText(FindControl(dialog, versionNumber + 2), OrNotAvailable(summary.description));
}

// Waits for Yes or No; every other event, a close request included, is passed over. A dialog
// that is destroyed from outside, or a thread told to quit, counts as No.
bool WaitForAnswer(HWND dialog) {
  for (;;) {
    UiEvent event = WaitEvent();
    if (event.type == EventType::kNone) return false;
    if (event.window != dialog) continue;
    if (event.type == EventType::kDestroyed) return false;
    if (event.type != EventType::kClick) continue;
    if (event.control == kVersionYes) return true;
    if (event.control == kVersionNo) return false;
  }
}
}  // namespace

VersionSummary ReadVersionSummary(const std::string& path) {
  VersionSummary summary;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0))
    return summary;

  LibraryHandle version(LoadSystemLibrary("version.dll"));
  if (!version.Valid()) return summary;
  auto getSize = Function<GetSizeFn>(version, "GetFileVersionInfoSizeA");
  auto getInfo = Function<GetInfoFn>(version, "GetFileVersionInfoA");
  auto query = Function<QueryFn>(version, "VerQueryValueA");
  auto languageName = Function<LanguageNameFn>(version, "VerLanguageNameA");
  if (!getSize || !getInfo || !query || !languageName) return summary;

  DWORD handle = 0;
  DWORD size = getSize(path.c_str(), &handle);
  if (size == 0 || size > kMaxVersionBlock) return summary;
  std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
  if (!block || !getInfo(path.c_str(), 0, size, block.get())) return summary;

  void* value = nullptr;
  UINT length = 0;
  // A translation entry is two 16-bit words; a shorter value is not one.
  if (!query(block.get(), "\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
    return summary;
  uint16_t words[2];
  std::memcpy(words, value, sizeof(words));
  const std::string key = TranslationKey(words[0], words[1]);

  // Some systems count the terminating NUL in the returned length, so the text is taken up to
  // its NUL, within the buffer.
  char name[128] = {};
  if (languageName(words[0], name, sizeof(name)) > 0)
    summary.languageName.assign(name, strnlen(name, sizeof(name)));

  const std::string prefix = "\\StringFileInfo\\" + key + "\\";
  summary.fileVersion = QueryString(query, block.get(), size, prefix + "FileVersion");
  summary.description = QueryString(query, block.get(), size, prefix + "FileDescription");
  return summary;
}

std::string VersionRowText(const std::string& path, const VersionSummary& summary) {
  if (!summary.fileVersion.empty()) return summary.fileVersion;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {};
  SYSTEMTIME universal, local;
  if (!FileTimeToSystemTime(&data.ftCreationTime, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return {};
  return FormatFileDate(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute);
}

HWND OpenVersionDialog(const std::string& fileName) {
  WindowOptions options;
  options.number = kVersionDialogNumber;
  options.caption = " " + Text("FileVersion", "Window") + "  '" + fileName + "'";
  options.clientWidth = 340;
  options.clientHeight = 236;
  options.frame = WindowFrame::kCaptionOnly;
  options.place = WindowPlace::kCentreOn;
  options.centreOn = GetActiveWindow();
  options.x = 201;
  options.y = 130;
  options.owner = MainWindow();
  HWND dialog = CreateTopWindow(options);
  if (!dialog) return nullptr;

  for (const DialogRow& row : kDialogRows) {
    const std::string& text = row.group ? Text(row.group, row.key) : std::string();
    if (!CreateControl(dialog, row.number, row.kind, row.x, row.y, row.width, row.height, text)) {
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  SetControlFont(FindControl(dialog, kVersionQuestion), PointFont("Arial", 8, true));
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  return dialog;
}

bool CopyFileWithAdminRetry(const std::string& newFile, const std::string& destination) {
  auto copy = [&] { return CopyFileA(newFile.c_str(), destination.c_str(), FALSE) != 0; };
  if (WithAdministratorRetry(copy)) return true;
  ShowMessage(Text("Requester", "RQ6_Titel"), Text("Requester", "RQ6_Msg"), kMessageStop);
  return false;
}

bool ReplaceFileByVersion(const std::string& newFile, const std::string& destination) {
  if (!FileExists(destination)) return CopyFileWithAdminRetry(newFile, destination);

  const VersionSummary current = ReadVersionSummary(destination);
  const VersionSummary offered = ReadVersionSummary(newFile);
  HWND dialog = OpenVersionDialog(FileNamePart(newFile));
  if (!dialog) return false;

  HWND wizard = MainWindow();
  if (wizard) EnableWindow(wizard, FALSE);
  FillRows(dialog, kVersionOldVersion, destination, current);
  FillRows(dialog, kVersionNewVersion, newFile, offered);

  const bool copied = WaitForAnswer(dialog) && CopyFileWithAdminRetry(newFile, destination);

  if (wizard) EnableWindow(wizard, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  DiscardEvents(dialog);
  return copied;
}
