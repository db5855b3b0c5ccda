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

// Numbers of the version dialog and its controls.
enum : int {
  kVersionDialogNumber = 3,
  kVersionFrameOld = 41,
  kVersionOldVersion = 45,   // value texts of the upper frame: version or date, language, description
  kVersionOldLanguage = 46,
  kVersionOldDescription = 47,
  kVersionQuestion = 48,
  kVersionFrameNew = 49,
  kVersionNewVersion = 53,   // value texts of the lower frame
  kVersionNewLanguage = 54,
  kVersionNewDescription = 55,
  kVersionYes = 56,
  kVersionNo = 57,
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

// Builds and shows the dialog for the new file's name (without folder); null when the window or
// one of its controls cannot be created.
HWND OpenVersionDialog(const std::string& fileName);
