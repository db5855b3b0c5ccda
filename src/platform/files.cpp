#include "platform/files.h"

#include "platform/handles.h"

bool ReadWholeFile(HANDLE file, std::string& bytes) {
  bytes.clear();
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  // Configuration files and scripts are small; a 32-bit process could not hold much more anyway.
  if (high != 0 || size > 0x10000000u) return false;
  bytes.resize(size);
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!ReadFile(file, &bytes[done], size - done, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

bool ReadExactAt(HANDLE file, uint32_t position, void* buffer, uint32_t length) {
  LONG high = 0;
  if (SetFilePointer(file, static_cast<LONG>(position), &high, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return false;
  auto* p = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    DWORD got = 0;
    if (!ReadFile(file, p, length, &got, nullptr) || got == 0) return false;
    p += got;
    length -= got;
  }
  return true;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Pieces of at most 16 MiB: some systems refuse very large single writes.
    const DWORD chunk = left < (16u << 20) ? static_cast<DWORD>(left) : (16u << 20);
    DWORD put = 0;
    if (!WriteFile(file, p, chunk, &put, nullptr) || put == 0) return false;
    p += put;
    left -= put;
  }
  return true;
}

void RemoveFolderTree(const std::string& folder) {
  if (folder.empty()) return;
  WIN32_FIND_DATAA found;
  FindHandle find(FindFirstFileA((folder + "*.*").c_str(), &found));
  if (find.Valid()) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + name;
      const DWORD attributes = found.dwFileAttributes;
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA(path.c_str());
      else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        RemoveDirectoryA(path.c_str());  // a link: what it points to is not ours
      else
        RemoveFolderTree(path + "\\");
    } while (FindNextFileA(find.Get(), &found));
    // Closed before the folder is removed: an open search keeps it in use.
    find.Close();
  }
  RemoveDirectoryA(folder.c_str());
}
