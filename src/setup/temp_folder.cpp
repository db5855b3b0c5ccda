#include "setup/temp_folder.h"

#include <windows.h>
#include <objbase.h>

#include "platform/files.h"
#include "platform/run_state.h"
#include "platform/system_library.h"

namespace {
std::string SystemTempFolder() {
  char buffer[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return {};
  std::string path(buffer, n);
  // Looked up at run time: the long form is not available on the oldest systems.
  using GetLongPathNameFn = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  auto getLong = ProcAddress<GetLongPathNameFn>(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA");
  if (getLong) {
    char longPath[MAX_PATH + 1];
    DWORD m = getLong(path.c_str(), longPath, sizeof longPath);
    if (m > 0 && m < sizeof longPath) path.assign(longPath, m);
  }
  return path;
}
}  // namespace

std::string MakeTempFolderPath() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return {};
  wchar_t wide[40];
  if (StringFromGUID2(guid, wide, 40) != 39) return {};
  char text[40];
  if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr)) return {};
  std::string folder = SystemTempFolder();
  if (folder.empty()) return {};
  if (folder.back() != '\\') folder += '\\';
  return folder + text + "\\";
}

bool CreateTempFolder(const std::string& path) {
  // Only the last component is made; trailing blanks and separators are cut first.
  std::string folder = path;
  while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\\' || folder.back() == '/'))
    folder.pop_back();
  if (folder.empty()) return false;
  return CreateDirectoryA(folder.c_str(), nullptr) != 0;
}

// The whole folder goes: it is the run's own, and a setup package with subfolders (language
// files in a folder of their own) would otherwise leave it behind in the user's temporary folder.
void DeleteTempFolder() { RemoveFolderTree(g_run.tempFolder); }
