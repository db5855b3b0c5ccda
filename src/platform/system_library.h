#pragma once
// Libraries other than the system's known DLLs, loaded from the system folder only, and their
// functions looked up by name.
#include <windows.h>

// Loads the library from the system folder, so that a planted copy beside the installer (a
// Downloads folder) is never loaded. Null when it is missing.
HMODULE LoadSystemLibrary(const char* name);

// From now on the process loads libraries from the system folder only (where the system offers
// that), so that the libraries the system itself pulls in are not searched for beside us.
void LoadLibrariesFromSystemFolderOnly();

// A function of a loaded module as the pointer type the caller expects; null when it is missing
// or the module is null.
template <class Fn>
Fn ProcAddress(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // Through void*: a direct cast between unrelated function pointer types draws a warning.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
