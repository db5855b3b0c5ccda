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
