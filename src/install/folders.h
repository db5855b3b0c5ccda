#pragma once
// Well-known folders and the %Name% placeholders that stand for them. A folder value is either
// empty or ends in a backslash.
#include <windows.h>

#include <string>

#include "platform/system_info.h"  // IsNtFamily

std::string ResolveFolder(int kind);
std::string ExpandFolderPlaceholders(const std::string& path, bool relativeToProgramFiles);
std::string WithBackslash(const std::string& path);
bool EnsureFolder(const std::string& path);
