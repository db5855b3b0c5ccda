#pragma once
// The file-version dialog: the installed and the offered file's version data side by side, and
// the question whether to replace the one with the other. Only Yes or No end it.
#include <windows.h>

#include <string>
#include <string_view>

// Numbers of the dialog window and its controls.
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

// The texts the dialog shows, by these indexes; they must outlive only the dialog's creation.
enum VersionDialogText : int {
  kVersionTextWindow,  // the caption is " " + window + "  '" + file name + "'"
  kVersionTextFrameOld,
  kVersionTextFrameNew,
  kVersionTextQuestion,
  kVersionTextVersion,  // row labels, in both frames
  kVersionTextLanguage,
  kVersionTextDescription,
  kVersionTextYes,
  kVersionTextNo,
  kVersionTextCount,
};
using VersionDialogTexts = std::string_view[kVersionTextCount];

// The three values shown in one frame.
struct VersionRows {
  std::string version, language, description;
};

// Builds and shows the dialog for the new file's name (without folder), centred on the active
// window and owned by the main window; null when the window or one of its controls cannot be made.
HWND OpenVersionDialog(const std::string& fileName, const VersionDialogTexts& texts);

void ShowVersionRows(HWND dialog, const VersionRows& current, const VersionRows& offered);

// Waits for Yes or No; every other event, a close request included, is passed over. A dialog
// that is destroyed from outside, or a thread told to quit, counts as No.
bool WaitForVersionAnswer(HWND dialog);

// Destroys the dialog (unless that happened already) and forgets its events.
void CloseVersionDialog(HWND dialog);
