/*
 * Loads named DLLs by full path from the system folder and narrows the process's DLL search order,
 * both to keep libraries out of the installer's own folder. kernel32 functions that older systems
 * lack are found through ProcAddress.
 */
#include "platform/system_library.h"

#include <string>

HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH];
  UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::string path(folder, n);
  path += '\\';
  path += name;
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes the library's own dependencies be
  // searched from its folder, the system folder, first.
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void LoadLibrariesFromSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = ProcAddress<SetDefaultDllDirectoriesFn>(GetModuleHandleA("kernel32.dll"),
                                                            "SetDefaultDllDirectories");
  // Older systems: at least the current folder leaves the search order.
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryA("");
}
