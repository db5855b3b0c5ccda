/*
 * Removes files, folder trees and registry values or keys for the uninstaller and tells whether
 * each thing is gone afterwards. Every removal that can be refused goes through WithLogin. On
 * ERROR_ACCESS_DENIED, and only when the record asks for LoginAdmin, the run is not quiet and no
 * login was tried yet, WithLogin offers the administrator login and tries once more. It reads and
 * sets that state in g_uninstall. A missing file counts as removed. Folder contents are walked
 * recursively, and linked folders are never entered.
 */
#include "uninstall/removal.h"

#include "core/text.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "ui/login_window.h"
#include "uninstall/uninstall_state.h"

namespace {

// Runs the removal; when it is refused for lack of rights and the installation needed an
// administrator, the login is offered (once per run) and the removal tried again.
template <class Removal>
bool WithLogin(Removal removal) {
  // The error code is read straight after a failed attempt, so each removal must leave its own
  // last error set.
  if (removal()) return true;
  if (GetLastError() != ERROR_ACCESS_DENIED || !g_uninstall.data.loginAdmin ||
      g_uninstall.quiet || g_uninstall.loginTried)
    return false;
  // Marked before the retry, so a cancelled or failed login is not offered again in this run.
  g_uninstall.loginTried = true;
  return WithAdministratorRetry(removal);
}

bool DeleteOneFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    // A file or path that no longer exists counts as removed.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // A non-access error, so WithLogin returns false without offering the login.
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  // DeleteFileA refuses read-only files, so the attribute is cleared first.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileA(path.c_str()) != 0;
}

bool IsTopLevelKey(const std::string& key) {
  // Example: "Software" has no backslash and is top-level, while "Software\\Foo" is not.
  return key.find_first_of('\\') == std::string::npos;
}

// A folder that is also a reparse point: a junction or a symbolic link to a folder.
bool IsLinkedFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool RemoveFile(const std::string& path) {
  return WithLogin([&] { return DeleteOneFile(path); });
}

void RemoveEmptyFolders(const std::string& folder, const std::string& stopAt) {
  std::string current = folder;
  // Example: folder "C:\\P\\A\\B\\" with stopAt "C:\\P\\" removes B, then A, then stops at
  // "C:\\P\\" because it is no longer longer than stopAt.
  while (!current.empty() && !stopAt.empty() && current.size() > stopAt.size() &&
         EqualsNoCase(current.substr(0, stopAt.size()), stopAt)) {
    // RemoveDirectoryA fails on a folder that holds anything, which ends the climb.
    if (!RemoveDirectoryA(current.c_str())) return;
    // Up to the parent: cut the last component and keep its backslash.
    std::string trimmed = current.substr(0, current.size() - 1);
    current = FolderPart(trimmed);
  }
}

bool RemoveRegistryValue(HKEY root, const std::string& key, const std::string& name) {
  // Looked up before deleting, so an empty key is pruned only when this value was really there.
  bool present = false;
  {
    // Its own scope closes the handle before the value is deleted.
    RegistryKey opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) == ERROR_SUCCESS)
      present = RegQueryValueExA(opened.Get(), name.c_str(), nullptr, nullptr, nullptr,
                                 nullptr) == ERROR_SUCCESS;
  }
  if (!WithLogin([&] { return DeleteRegistryValue(root, key, name); })) return false;
  if (present && !IsTopLevelKey(key)) RemoveRegistryKeyIfEmpty(root, key);
  return true;
}

bool RemoveRegistryTree(HKEY root, const std::string& key) {
  return WithLogin([&] { return DeleteRegistryTree(root, key); });
}

void RemoveRegistryKeyIfEmpty(HKEY root, const std::string& key) {
  if (IsRegistryKeyEmpty(root, key)) RegDeleteKeyA(root, key.c_str());
}

bool DeleteFolderContent(const std::string& folder, const std::string& keep) {
  bool complete = true;
  WIN32_FIND_DATAA found;
  // `folder` must end in a backslash, since the pattern is appended directly.
  FindHandle find(FindFirstFileA((folder + "*").c_str(), &found));
  // A search that matches nothing counts as complete; any other failure, such as a missing folder,
  // does not.
  if (!find.Valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A linked folder goes as a link: what it leads to is not ours.
      if (!IsLinkedFolder(found.dwFileAttributes) && !DeleteFolderContent(path + "\\", keep))
        complete = false;
      // A read-only folder is made writable before its removal is tried.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      // Tried even when the content stayed; it then fails and marks the result incomplete.
      if (!WithLogin([&] { return RemoveDirectoryA(path.c_str()) != 0; })) complete = false;
    } else if (!EqualsNoCase(path, keep) && !RemoveFile(path)) {
      complete = false;
    }
  } while (FindNextFileA(find.Get(), &found));
  return complete;
}

bool PassesLinkedFolder(const std::string& progDir, const std::string& relative) {
  // Checks each folder before a backslash. Example: "a\\b\\c.txt" checks progDir+"a" and
  // progDir+"a\\b" but not the last name itself.
  for (size_t slash = relative.find('\\'); slash != std::string::npos;
       slash = relative.find('\\', slash + 1))
    if (IsLinkedFolder(GetFileAttributesA((progDir + relative.substr(0, slash)).c_str())))
      return true;
  return false;
}
