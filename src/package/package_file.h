#pragma once
// Reading stored bytes of a package file, shared by the directory reader and extraction.
#include <windows.h>

#include <cstdint>

// Reads exactly `length` bytes at `position` (below 2 GiB); false when the file ends first.
bool ReadFileAt(HANDLE file, uint32_t position, void* buffer, uint32_t length);
