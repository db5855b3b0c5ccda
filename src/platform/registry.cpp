#include "platform/registry.h"

#include <cstring>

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
