/*
 * Asks the system for folder paths, a path's long form, a new GUID as text and the Windows family,
 * using plain Win32 and shell calls. Every string function returns an empty string when a call
 * fails or its result would not fit, so callers test for empty. SystemTempFolder builds on
 * LongPathName. LongPathName finds its kernel32 function at run time through ProcAddress.
 */
#include "platform/system_info.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/system_library.h"

std::string ShellFolderPath(int kind) {
  LPITEMIDLIST list = nullptr;
  // The item list belongs to the caller and must be freed with CoTaskMemFree; a failed lookup
  // returns here, before there is anything to free.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, kind, &list)) || !list) return {};
  char path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListA(list, path);
  // Freed whether or not the conversion worked, before the result is chosen.
  CoTaskMemFree(list);
  return ok ? std::string(path) : std::string();
}

std::string SystemFolderPath(bool windows) {
  char path[MAX_PATH];
  UINT n = windows ? GetWindowsDirectoryA(path, MAX_PATH) : GetSystemDirectoryA(path, MAX_PATH);
  // A result of MAX_PATH or more is the buffer size the call needs, not a length, so it counts as
  // failure rather than being cut.
  return (n == 0 || n >= MAX_PATH) ? std::string() : std::string(path, n);
}

std::string LongPathName(const std::string& path) {
  // Looked up at run time: the long form is not available on the oldest systems.
  using GetLongPathNameFn = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  auto getLong =
      ProcAddress<GetLongPathNameFn>(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA");
  if (!getLong || path.empty()) return path;
  char longPath[MAX_PATH + 1];
  DWORD n = getLong(path.c_str(), longPath, sizeof longPath);
  // As above, a result of sizeof longPath or more is a needed size, so the input path is returned
  // unchanged.
  return (n > 0 && n < sizeof longPath) ? std::string(longPath, n) : path;
}

std::string SystemTempFolder() {
  char buffer[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  // GetTempPathA also returns the needed size when the buffer is too small, so that case is
  // refused like a failure.
  if (n == 0 || n >= sizeof buffer) return {};
  std::string path = LongPathName(std::string(buffer, n));
  // The path is never empty here: LongPathName returns either a non-empty long form or its input
  // of n > 0 characters.
  if (path.back() != '\\') path += '\\';
  return path;
}

std::string NewGuidText() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return {};
  wchar_t wide[40];
  // A braced GUID is 38 characters, and the count includes the terminator, so any other count is
  // treated as a failure.
  if (StringFromGUID2(guid, wide, 40) != 39) return {};
  char text[40];
  // Length -1 converts the terminator too, so text ends in a null; a zero return means the
  // conversion failed.
  if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr)) return {};
  return text;
}

bool IsNtFamily() { return (GetVersion() & 0x00FF0000) != 0; }
