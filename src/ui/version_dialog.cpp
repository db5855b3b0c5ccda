/*
 * Builds the version question dialog from a row table, fills its value texts with the installed
 * and the offered version, language and description, and waits for Yes or No. Callers open it,
 * fill it with ShowVersionRows, call WaitForVersionAnswer, and end with CloseVersionDialog, which
 * also clears the dialog's queued events.
 */
#include "ui/version_dialog.h"

#include "ui/controls.h"
#include "ui/events.h"
#include "ui/fonts.h"
#include "ui/window.h"

namespace {
// Control numbers of the labels, which nothing addresses later.
enum : int {
  // Each label group counts up from its first number: 42 to 44, and 50 to 52.
  kOldVersionLabel = 42,
  kOldLanguageLabel,
  kOldDescriptionLabel,
  kNewVersionLabel = 50,
  kNewLanguageLabel,
  kNewDescriptionLabel,
};

struct DialogRow {
  int number;
  ControlKind kind;
  int x, y, width, height;
  int text;  // a VersionDialogText, or -1 for a value text filled in later
};

const DialogRow kDialogRows[] = {
    {kVersionFrameOld, ControlKind::kGroupFrame, 10, 5, 320, 85, kVersionTextFrameOld},
    {kOldVersionLabel, ControlKind::kRightText, 20, 25, 80, 15, kVersionTextVersion},
    {kOldLanguageLabel, ControlKind::kRightText, 20, 45, 80, 15, kVersionTextLanguage},
    {kOldDescriptionLabel, ControlKind::kRightText, 20, 65, 80, 15, kVersionTextDescription},
    {kVersionOldVersion, ControlKind::kValueText, 105, 25, 215, 15, -1},
    {kVersionOldLanguage, ControlKind::kValueText, 105, 45, 215, 15, -1},
    {kVersionOldDescription, ControlKind::kValueText, 105, 65, 215, 15, -1},
    {kVersionQuestion, ControlKind::kText, 10, 100, 320, 15, kVersionTextQuestion},
    {kVersionFrameNew, ControlKind::kGroupFrame, 10, 120, 320, 85, kVersionTextFrameNew},
    {kNewVersionLabel, ControlKind::kRightText, 20, 140, 80, 15, kVersionTextVersion},
    {kNewLanguageLabel, ControlKind::kRightText, 20, 160, 80, 15, kVersionTextLanguage},
    {kNewDescriptionLabel, ControlKind::kRightText, 20, 180, 80, 15, kVersionTextDescription},
    {kVersionNewVersion, ControlKind::kValueText, 105, 140, 215, 15, -1},
    {kVersionNewLanguage, ControlKind::kValueText, 105, 160, 215, 15, -1},
    {kVersionNewDescription, ControlKind::kValueText, 105, 180, 215, 15, -1},
    {kVersionYes, ControlKind::kPushButton, 100, 210, 60, 20, kVersionTextYes},
    {kVersionNo, ControlKind::kPushButton, 180, 210, 60, 20, kVersionTextNo},
};

// Expects the language and description controls to be numbered one and two above the version
// control, in both the old and the new block.
void ShowRows(HWND dialog, int versionNumber, const VersionRows& rows) {
  SetControlText(FindControl(dialog, versionNumber), rows.version);
  SetControlText(FindControl(dialog, versionNumber + 1), rows.language);
  SetControlText(FindControl(dialog, versionNumber + 2), rows.description);
}
}  // namespace

HWND OpenVersionDialog(const std::string& fileName, const VersionDialogTexts& texts) {
  WindowOptions options;
  options.number = kVersionDialogNumber;
  ((options.caption = " ") += texts[kVersionTextWindow]) += "  '" + fileName + "'";
  options.clientWidth = 340;
  options.clientHeight = 236;
  options.frame = WindowFrame::kCaptionOnly;
  options.place = WindowPlace::kCentreOn;
  options.centreOn = GetActiveWindow();
  options.x = 201;  // where it stands without an active window
  options.y = 130;
  // Owned by the main window, so the dialog stays above it.
  options.owner = MainWindow();
  HWND dialog = CreateTopWindow(options);
  if (!dialog) return nullptr;

  for (const DialogRow& row : kDialogRows) {
    // A row with -1 gets an empty string; ShowVersionRows sets these value texts later.
    const std::string text(row.text >= 0 ? texts[row.text] : std::string_view());
    // A control that cannot be made destroys the dialog and returns null, so no partial dialog is
    // left.
    if (!CreateControl(dialog, row.number, row.kind, row.x, row.y, row.width, row.height, text)) {
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  SetControlFont(FindControl(dialog, kVersionQuestion), PointFont("Arial", 8, true));
  ShowWindow(dialog, SW_SHOW);
  // Paints the dialog at once, before the caller next pumps messages.
  UpdateWindow(dialog);
  return dialog;
}

void ShowVersionRows(HWND dialog, const VersionRows& current, const VersionRows& offered) {
  ShowRows(dialog, kVersionOldVersion, current);
  ShowRows(dialog, kVersionNewVersion, offered);
}

bool WaitForVersionAnswer(HWND dialog) {
  for (;;) {
    UiEvent event = WaitEvent();
    // A quit message for the thread counts as No.
    if (event.type == EventType::kNone) return false;
    if (event.window != dialog) continue;
    if (event.type == EventType::kDestroyed) return false;
    // A close request is ignored: only the two buttons, the dialog's destruction or a quit end the
    // wait.
    if (event.type != EventType::kClick) continue;
    if (event.control == kVersionYes) return true;
    if (event.control == kVersionNo) return false;
  }
}

void CloseVersionDialog(HWND dialog) {
  // The dialog may already be gone; DiscardEvents then removes its kDestroyed event and any other
  // leftovers, so later loops do not see them.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  DiscardEvents(dialog);
}
