#pragma once
// Text values in the registry, as the installer stores its settings and entries.
#include <windows.h>

#include <string>

// The value as text, up to its terminating zero. Empty when the key or value is missing, or the
// value needs 255 bytes or more.
std::string ReadRegistryText(HKEY root, const std::string& key, const std::string& name);

// Creates or opens the key and sets a REG_SZ value, its terminating zero included.
// 0: the key could not be opened, 1: the value could not be set, 2: written.
int WriteRegistryText(HKEY root, const std::string& key, const std::string& name,
                      const std::string& text);

// The value as text without a length limit; false when the key or value is missing or is not a
// string.
bool ReadRegistryString(HKEY root, const std::string& key, const std::string& name,
                        std::string& text);

// Removals. Each is true when the value or key is gone afterwards, also when it never existed;
// on failure the last error tells why (ERROR_ACCESS_DENIED without the rights).
bool DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name);
// The key with every key below it.
bool DeleteRegistryTree(HKEY root, const std::string& key);

// The key exists and holds neither values nor keys.
bool IsRegistryKeyEmpty(HKEY root, const std::string& key);
