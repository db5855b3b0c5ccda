#pragma once
// Copying a file over an existing one only after the user has compared the two files' version
// information and agreed; the copy itself retries once after an administrator login.
#include <windows.h>

#include <string>

// Three texts from a file's version resource, each empty when the file does not provide it.
struct VersionSummary {
  std::string fileVersion;   // FileVersion of the first translation
  std::string description;   // FileDescription of the first translation
  std::string languageName;  // the system's name of the first translation's language
};

// Copies `newFile` to `destination`. When a file already exists there, the version dialog asks
// first, and No (or a dialog that cannot be shown) keeps the existing file. True when copied.
bool ReplaceFileByVersion(const std::string& newFile, const std::string& destination);

// Copies, overwriting; on failure without administrator rights logs an administrator on and
// tries once more. A copy that still fails shows the copy error box. True when copied.
bool CopyFileWithAdminRetry(const std::string& newFile, const std::string& destination);

// Reads the summary through the system's Version.dll, loaded from the system folder only.
VersionSummary ReadVersionSummary(const std::string& path);

// The text of the Version row for a file: its file version, or its creation time in local time
// as "yyyy-mm-dd  hh:ii" when it has none.
std::string VersionRowText(const std::string& path, const VersionSummary& summary);
