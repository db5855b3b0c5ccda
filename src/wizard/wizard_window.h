#pragma once
// The wizard window: all five pages live in it from the start, as panels and controls that the
// flow hides and shows. Every control is created with its fixed number as control identifier,
// so the flow, test programs and accessibility tools find it by number.
#include <windows.h>

#include <string>

enum WizardControl : int {
  kHeaderPanel = 1,
  kHeaderMessage = 2,
  kHeaderIcon = 3,
  kHomepageLink = 4,
  kBackButton = 5,
  kNextButton = 6,
  kCancelButton = 7,
  kInstallButton = 8,
  kFinishButton = 9,
  kInformationPanel = 10,
  kInformationViewer = 11,
  kLicencePanel = 12,
  kLicenceViewer = 13,
  kAcceptOption = 14,
  kDeclineOption = 15,
  kSettingsPanel = 16,
  kHeaderTitle = 17,
  kProgramFolderLabel = 18,
  kProgramFolderField = 19,
  kProgramFolderChange = 20,
  kStartMenuLabel = 21,
  kStartMenuField = 22,
  kStartMenuChange = 23,
  kNoStartMenuCheck = 24,
  kDesktopIconCheck = 25,
  kWelcomePanel = 26,
  kWelcomeTitle = 27,
  kWelcomeText = 28,
  kNoticeLine = 29,
  kSideImage = 30,
  kFinishPanel = 31,
  kFinishTitle = 32,
  kFinishMessage = 33,
  kStatusLine = 34,
  kProgressList = 35,
  kRunProgramCheck = 36,
  kProgressBar = 37,
};

// The wizard's window number, reported with its events.
constexpr int kWizardWindowNumber = 1;

// Builds the window with the caption " " + `caption`, its fonts and every control, hides what
// the first view does not show, and shows the window. Null when the window or a control cannot
// be created (nothing is left behind then).
HWND BuildWizardWindow(const std::string& caption);

// The control with this number in the wizard window (panels included).
HWND WizardControlOf(HWND wizard, int number);

// Shows `splash.bmp` in the side image and `header.ico` in the header icon, from the folder,
// when they exist and load; otherwise the controls keep what they show.
void ShowInstallerImages(HWND wizard, const std::string& folder);

// The etched line above the buttons, directly in the window; it has no number.
void CreateSeparatorLine(HWND wizard);

// Frees the images and closes the window.
void CloseWizardWindow(HWND wizard);
