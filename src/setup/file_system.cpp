/*
 * Reads and writes whole open files through loops of ReadFile and WriteFile, since one call may
 * move fewer bytes than asked.
 */
#include "setup/file_system.h"

bool ReadWholeFile(HANDLE file, std::string& bytes) {
  bytes.clear();
  DWORD high = 0;
  // INVALID_FILE_SIZE is also a valid low part of a size, so the last error is cleared first and
  // decides whether the call failed.
  SetLastError(NO_ERROR);
  DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  // Configuration files and scripts are small; a 32-bit process could not hold much more anyway.
  if (high != 0 || size > 0x10000000u) return false;
  bytes.resize(size);
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    // got == 0 means the file ended before its size was reached; treating it as failure keeps the
    // loop from spinning.
    if (!ReadFile(file, &bytes[done], size - done, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

bool WriteWholeFile(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                   nullptr) ||
        put == 0)
      return false;
    done += put;
  }
  return true;
}
