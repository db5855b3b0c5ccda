#pragma once
#include <windows.h>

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

// Writes all bytes at the file's current position; false when any write fails.
bool WriteWholeFile(HANDLE file, std::string_view bytes);
