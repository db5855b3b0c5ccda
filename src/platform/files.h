#pragma once
// Files and folders on disk: existence tests, whole reads, exact reads at a position, complete
// writes, and the deletion of a folder's own files.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

// A file (not a folder) exists at the path.
inline bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads an open file from its current position to the end of its size. False when it could not
// be read completely (or is too large to be a text file of ours); `bytes` is then incomplete.
bool ReadWholeFile(HANDLE file, std::string& bytes);

// Reads exactly `length` bytes at `position` (below 2 GiB); false when the file ends first.
bool ReadExactAt(HANDLE file, uint32_t position, void* buffer, uint32_t length);

// Writes all bytes at the file's current position; false when any write fails.
bool WriteAll(HANDLE file, std::string_view bytes);

// Deletes the folder (which ends in a backslash) with everything in it. Links to other folders
// are removed, not entered. What is in use stays, and with it the folders that hold it.
void RemoveFolderTree(const std::string& folder);
