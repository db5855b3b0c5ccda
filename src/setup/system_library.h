#pragma once
#include <windows.h>

#include <string>

// Loads a library that is not one of the system's known DLLs from the system folder only, so
// that a planted copy beside the installer (a Downloads folder) is never loaded.
inline HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH];
  UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::string path(folder, n);
  path += '\\';
  path += name;
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
