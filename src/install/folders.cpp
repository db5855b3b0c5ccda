/*
 * Turns well-known folder kinds into paths and expands %Name% placeholders with ResolveFolder as
 * the lookup. Resolve picks the source for each kind: the system folder calls, CurrentVersion
 * registry values, the PureBasic open command, the IonicWind BIN paths or, for any other kind, the
 * shell folder. ResolveFolder passes every result through FolderValue. EnsureFolder creates a
 * folder chain with imagehlp's MakeSureDirectoryPathExists, which is looked up on first use.
 */
#include "install/folders.h"

#include <cstring>

#include "core/placeholders.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/system_library.h"

namespace {
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string PureBasicFolder() {
  // These are the same two layouts that RegisterFileTypeLayout writes for an association, NT
  // family under HKEY_CLASSES_ROOT and older under HKEY_LOCAL_MACHINE\Software\Classes.
  HKEY root = IsNtFamily() ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE;
  const char* key = IsNtFamily() ? "Applications\\PureBasic.exe\\shell\\open\\command"
                                 : "Software\\Classes\\PureBasic.exe\\shell\\open\\command";
  // Read access is all that is needed; asking for full access would fail for ordinary users,
  // whose HKEY_CLASSES_ROOT falls through to the machine's classes.
  RegistryKey command;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, command.Receive()) != ERROR_SUCCESS) return {};
  // A value longer than 260 bytes makes RegQueryValueExA fail, and then no folder is returned.
  char data[260];
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (RegQueryValueExA(command.Get(), nullptr, nullptr, &type,
                       reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
    return {};
  // The returned size may count a terminating null or may not. Cutting at the first null within
  // size gives the same text in both cases.
  std::string text(data, size);
  text.resize(strnlen(text.c_str(), text.size()));
  return PureBasicFolderFromCommand(text);
}

std::string IonicWind(const char* key, const char* fallback) {
  // The user's BIN path is tried first. Program Files is read only when BIN is empty, and
  // IonicWindFolder combines whichever is there with the fallback.
  std::string bin = ReadRegistryText(HKEY_CURRENT_USER, key, "BIN");
  std::string programFiles;
  if (bin.empty()) programFiles = ReadRegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey,
                                                   "ProgramFilesDir");
  return IonicWindFolder(bin, programFiles, fallback);
}

std::string Resolve(int kind) {
  switch (kind) {
    case kFolderSystem: return SystemFolderPath(false);
    case kFolderWindows: return SystemFolderPath(true);
    case kFolderQuickLaunch:
      // Without an application data folder the result stays relative.
      return FolderValue(ResolveFolder(kFolderAppData)) +
             "Microsoft\\Internet Explorer\\Quick Launch\\";
    case kFolderProgramFiles:
      return ReadRegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir");
    case kFolderCommonFiles:
      return ReadRegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CommonFilesDir");
    case kFolderPureBasic: return PureBasicFolder();
    case kFolderAurora: return IonicWind("Software\\IonicWind\\Aurora\\PATHS", "\\Aurora\\");
    case kFolderEmergence:
      return IonicWind("Software\\IonicWind\\Emergence BASIC\\PATHS", "\\EBDev\\");
    default: return ShellFolderPath(kind);
  }
}

using MakeSureDirectoryPathExistsFn = BOOL(WINAPI*)(PCSTR);

// Looked up once; the library stays loaded for the rest of the run.
MakeSureDirectoryPathExistsFn MakeSurePathFunction() {
  static MakeSureDirectoryPathExistsFn function = nullptr;
  static bool looked = false;
  if (!looked) {
    looked = true;
    function = ProcAddress<MakeSureDirectoryPathExistsFn>(LoadSystemLibrary("imagehlp.dll"),
                                                          "MakeSureDirectoryPathExists");
  }
  return function;
}
}  // namespace

std::string ResolveFolder(int kind) { return FolderValue(Resolve(kind)); }

std::string ExpandFolderPlaceholders(const std::string& path, bool relativeToProgramFiles) {
  return ExpandPlaceholders(path, relativeToProgramFiles, ResolveFolder);
}

std::string WithBackslash(const std::string& path) {
  // "C:\a" becomes "C:\a\" and "C:\a\" stays as it is, but an empty path becomes "\".
  if (!path.empty() && path.back() == '\\') return path;
  return path + '\\';
}

bool EnsureFolder(const std::string& path) {
  MakeSureDirectoryPathExistsFn makeSure = MakeSurePathFunction();
  // MakeSureDirectoryPathExists creates folders only up to the last backslash, which is why the
  // path gets one. If imagehlp.dll or the function is missing, the result is false.
  return makeSure && makeSure(WithBackslash(path).c_str());
}

