#pragma once
// Whether a product is running: a process of its program's name, or the named mutex it holds.
#include <string>

// True when a process runs whose executable file name equals the file part of the given name
// (after the last backslash or slash), compared in upper case. False when the process list is
// not available.
bool IsProcessNameRunning(const std::string& program);

// True when the named mutex exists (held by another process of the product).
bool IsMutexPresent(const std::string& name);
