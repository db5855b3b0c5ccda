/*
 * Reads and writes string values in the registry and removes values or whole key trees. Every
 * function opens its key through a RegistryKey filled by Receive, so the key is closed on each
 * return path. The removals count a key or value that is already missing as success. Otherwise
 * they store the registry status as the last error through Failed and return false.
 */
#include "platform/registry.h"

#include <cstring>
#include <vector>

#include "platform/handles.h"

std::string ReadRegistryText(HKEY root, const std::string& key, const std::string& name) {
  RegistryKey opened;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return {};
  // 255 bytes hold 254 characters and the terminating zero; anything longer reads as empty.
  char data[255];
  DWORD size = sizeof(data);
  DWORD type = 0;
  if (RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data),
                       &size) != ERROR_SUCCESS)
    return {};
  // The text ends at its terminating zero; data stored without one is kept whole.
  return std::string(data, strnlen(data, size));
}

int WriteRegistryText(HKEY root, const std::string& key, const std::string& name,
                      const std::string& text) {
  RegistryKey opened;
  if (RegCreateKeyA(root, key.c_str(), opened.Receive()) != ERROR_SUCCESS) return 0;
  // The terminating zero is stored with the text, so every reader sees a proper string.
  LONG status = RegSetValueExA(opened.Get(), name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1));
  return status == ERROR_SUCCESS ? 2 : 1;
}

bool ReadRegistryString(HKEY root, const std::string& key, const std::string& name,
                        std::string& text) {
  text.clear();
  RegistryKey opened;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  // One byte beyond the reported size keeps the buffer zero-ended even for a value stored without
  // its terminator. strnlen then stops at the first zero within the size the second query hands
  // back.
  std::string data(size + 1, '\0');
  if (RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return false;
  text.assign(data.c_str(), strnlen(data.c_str(), size));
  return true;
}

namespace {
// Either outcome leaves the value or key absent, which the removals report as success.
bool Gone(LONG status) { return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND; }

bool Failed(LONG status) {
  SetLastError(static_cast<DWORD>(status));
  return false;
}

// Keys deeper than this are not followed: no key the installer makes comes near it.
constexpr int kTreeDepthLimit = 32;

// Deletes the subkeys depth first, then the key itself. Depth counts levels below the key
// DeleteRegistryTree was given. At 32 the children are no longer visited, and only the deletion of
// the key itself is tried.
bool DeleteTree(HKEY root, const std::string& key, int depth) {
  RegistryKey opened;
  LONG status = RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.Receive());
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return Failed(status);
  std::vector<std::string> children;
  char name[256];
  // Enumeration stops at the first error, the end of the list included. Nothing is deleted while
  // it runs, so the indices stay stable.
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(opened.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    children.emplace_back(name, size);
  }
  // Closed before the recursion, so no handle of this key stays open while its children and then
  // the key itself are deleted.
  opened.Close();
  if (depth < kTreeDepthLimit)
    for (const std::string& child : children)
      if (!DeleteTree(root, key + "\\" + child, depth + 1)) return false;
  status = RegDeleteKeyA(root, key.c_str());
  return Gone(status) || Failed(status);
}
}  // namespace

bool DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name) {
  RegistryKey opened;
  LONG status = RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, opened.Receive());
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return Failed(status);
  status = RegDeleteValueA(opened.Get(), name.c_str());
  return Gone(status) || Failed(status);
}

bool DeleteRegistryTree(HKEY root, const std::string& key) {
  // An empty key path would name the root itself.
  if (key.empty()) return Failed(ERROR_INVALID_PARAMETER);
  return DeleteTree(root, key, 0);
}

bool IsRegistryKeyEmpty(HKEY root, const std::string& key) {
  RegistryKey opened;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) != ERROR_SUCCESS)
    return false;
  DWORD keys = 0, values = 0;
  if (RegQueryInfoKeyA(opened.Get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // False also when the key cannot be opened or queried, so a missing key never reads as empty.
  return keys == 0 && values == 0;
}
