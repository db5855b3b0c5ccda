/*
 * Builds the wizard window from a fixed table: each row of kControls creates one control by
 * number, either on its panel or on the window, with its interface text, font and colour. The rows
 * in kHiddenAtFirst are then hidden, so the first view is the welcome page. Panels precede their
 * controls in the table, because each child's parent is looked up by number as it is created.
 * Pictures are kept in file-level handles that CloseWizardWindow frees after the window is
 * destroyed.
 */
#include "wizard/wizard_window.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "core/interface_texts.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/window.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(0, 64, 128);

// An entry of kFonts, the table a control's font number 1 to 6 picks from; `points` is the font's
// point size.
struct FontSpec {
  const char* face;
  int points;
  bool bold;
};
// F1 to F6; font 0 of a control is the system's default GUI font.
constexpr FontSpec kFonts[] = {
    {"Arial", 8, false}, {"Arial", 8, true},  {"Arial", 9, false},
    {"Arial", 9, true},  {"Arial", 12, true}, {"MS Sans Serif", 8, true},
};

// kPlain keeps the control's default colours; ApplyColour gives the others their colours.
enum class Colour : uint8_t { kPlain, kWhite, kBlackOnWhite, kLink };

// One control of the wizard. When `group` is null the text comes from ComposedText; font 0 keeps
// the system's default GUI font.
struct ControlSpec {
  uint8_t number;
  uint8_t panel;  // the panel it lies on; 0 for the window itself
  ControlKind kind;
  int16_t x, y, width, height;
  const char* group;  // interface text; null for none (or one put together below)
  const char* key;
  uint8_t font;  // 1 to 6 for F1 to F6
  Colour colour;
};

using K = ControlKind;
// In the order they are created; controls on a panel follow it.
constexpr ControlSpec kControls[] = {
    {kWelcomePanel, 0, K::kPanel, 130, 0, 350, 300, nullptr, nullptr, 0, Colour::kWhite},
    {kWelcomeTitle, kWelcomePanel, K::kCentredText, 10, 10, 330, 60, "Page01", "Titel", 5,
     Colour::kWhite},
    {kWelcomeText, kWelcomePanel, K::kText, 10, 80, 330, 120, nullptr, nullptr, 3, Colour::kWhite},
    {kNoticeLine, kWelcomePanel, K::kText, 10, 245, 330, 45, "Page01", "CopyRight", 3,
     Colour::kWhite},
    {kSideImage, 0, K::kImage, 0, 0, 130, 300, nullptr, nullptr, 0, Colour::kPlain},
    {kHeaderPanel, 0, K::kPanel, 0, 0, 480, 48, nullptr, nullptr, 0, Colour::kWhite},
    {kHeaderTitle, kHeaderPanel, K::kText, 10, 10, 415, 15, "Page02", "Titel", 2, Colour::kWhite},
    {kHeaderMessage, kHeaderPanel, K::kText, 20, 25, 405, 15, "Page02", "Msg", 1, Colour::kWhite},
    {kHeaderIcon, kHeaderPanel, K::kImage, 440, 9, 32, 32, nullptr, nullptr, 0, Colour::kPlain},
    {kLicencePanel, 0, K::kSunkenPanel, 0, 50, 480, 250, nullptr, nullptr, 0, Colour::kPlain},
    {kLicenceViewer, kLicencePanel, K::kRichText, 10, 10, 455, 190, nullptr, nullptr, 0,
     Colour::kPlain},
    {kAcceptOption, kLicencePanel, K::kOptionButton, 10, 208, 455, 15, "Page02", "AcceptYes", 3,
     Colour::kPlain},
    {kDeclineOption, kLicencePanel, K::kOptionButton, 10, 227, 455, 15, "Page02", "AcceptNo", 3,
     Colour::kPlain},
    {kSettingsPanel, 0, K::kSunkenPanel, 0, 50, 480, 250, nullptr, nullptr, 0, Colour::kPlain},
    {kProgramFolderLabel, kSettingsPanel, K::kText, 10, 30, 375, 15, "Page03", "ProgDir", 4,
     Colour::kPlain},
    {kProgramFolderField, kSettingsPanel, K::kEdit, 10, 55, 300, 20, nullptr, nullptr, 0,
     Colour::kPlain},
    {kProgramFolderChange, kSettingsPanel, K::kPushButton, 315, 55, 65, 20, "Buttons", "Change", 0,
     Colour::kPlain},
    {kStartMenuLabel, kSettingsPanel, K::kText, 10, 115, 375, 15, "Page03", "MenuDir", 4,
     Colour::kPlain},
    {kStartMenuField, kSettingsPanel, K::kEdit, 10, 140, 175, 20, nullptr, nullptr, 0,
     Colour::kPlain},
    {kStartMenuChange, kSettingsPanel, K::kPushButton, 190, 140, 65, 20, "Buttons", "Change", 0,
     Colour::kPlain},
    {kNoStartMenuCheck, kSettingsPanel, K::kCheckBox, 10, 165, 370, 15, "Page03", "NoStartMenu", 1,
     Colour::kPlain},
    {kDesktopIconCheck, kSettingsPanel, K::kCheckBox, 10, 225, 370, 15, "Page03", "DesktopIcon", 3,
     Colour::kPlain},
    {kInformationPanel, 0, K::kSunkenPanel, 0, 50, 480, 250, nullptr, nullptr, 0, Colour::kPlain},
    {kInformationViewer, kInformationPanel, K::kRichText, 10, 10, 455, 225, nullptr, nullptr, 0,
     Colour::kPlain},
    {kFinishPanel, 0, K::kPanel, 130, 0, 350, 300, nullptr, nullptr, 0, Colour::kWhite},
    {kFinishTitle, kFinishPanel, K::kCentredText, 10, 15, 330, 50, "Page05", "Titel1", 5,
     Colour::kWhite},
    {kFinishMessage, kFinishPanel, K::kCentredText, 10, 260, 330, 40, "Page05", "Msg", 3,
     Colour::kWhite},
    {kStatusLine, kFinishPanel, K::kText, 10, 75, 330, 15, "Page05", "Install", 4, Colour::kWhite},
    {kRunProgramCheck, kFinishPanel, K::kCheckBox, 10, 245, 330, 15, "Page05", "RunProg", 3,
     Colour::kBlackOnWhite},
    {kProgressList, kFinishPanel, K::kListBox, 10, 100, 330, 130, nullptr, nullptr, 0,
     Colour::kPlain},
    {kProgressBar, kFinishPanel, K::kProgressBar, 10, 245, 330, 20, nullptr, nullptr, 0,
     Colour::kPlain},
    {kHomepageLink, 0, K::kLink, 10, 310, 240, 15, nullptr, nullptr, 2, Colour::kLink},
    {kBackButton, 0, K::kPushButton, 250, 307, 65, 22, nullptr, nullptr, 0, Colour::kPlain},
    {kNextButton, 0, K::kPushButton, 320, 307, 65, 22, nullptr, nullptr, 0, Colour::kPlain},
    {kInstallButton, 0, K::kPushButton, 325, 307, 80, 22, "Buttons", "Install", 6, Colour::kPlain},
    {kCancelButton, 0, K::kPushButton, 415, 307, 60, 22, "Buttons", "Cancel", 0, Colour::kPlain},
    {kFinishButton, 0, K::kPushButton, 415, 307, 60, 22, "Buttons", "Finish", 0, Colour::kPlain},
};

// Hidden when the window is first shown.
constexpr uint8_t kHiddenAtFirst[] = {
    kHeaderPanel,  kInformationPanel, kLicencePanel, kSettingsPanel, kFinishPanel,
    kRunProgramCheck, kBackButton,    kInstallButton, kProgressBar,  kFinishButton,
};

// The texts put together from several interface texts.
std::string ComposedText(int number) {
  // Only the welcome text and the Back and Next buttons are composed. Every other row without a
  // group (panels, images, fields, viewers, the link) gets an empty text here.
  switch (number) {
    case kWelcomeText:
      return Text("Page01", "Msg1") + "\n\n" + Text("Page01", "Msg2") + "\n\n" +
             Text("Page01", "Msg3");
    case kBackButton: return "< " + Text("Buttons", "Back");
    case kNextButton: return Text("Buttons", "Next") + " >";
    default: return {};
  }
}

// The pictures the window shows; freed when it closes.
HICON g_headerIcon = nullptr;      // image 1
// The program's own icon at 32 scaled pixels; it fills the header icon until a header.ico replaces
// it, and is kept so it can be destroyed.
HICON g_builtInIcon = nullptr;
HBITMAP g_sideImage = nullptr;     // image 2, as shown
// Equal to g_sideImage when scaling returned the loaded bitmap itself; CloseWizardWindow then
// deletes it only once.
HBITMAP g_sideImageFile = nullptr;  // as loaded, when scaling made a copy

// A white panel gets a white window background; other white controls get the system's window-text
// colour on white.
void ApplyColour(HWND control, const ControlSpec& row) {
  switch (row.colour) {
    case Colour::kPlain: break;
    case Colour::kWhite:
      if (row.kind == ControlKind::kPanel)
        SetWindowBackground(control, kWhite);  // a panel paints its own ground
      else
        SetControlColours(control, GetSysColor(COLOR_WINDOWTEXT), kWhite);
      break;
    case Colour::kBlackOnWhite: SetControlColours(control, kBlack, kWhite); break;
    case Colour::kLink: SetLinkColour(control, kLinkColour); break;
  }
}

}  // namespace

// Every control is created before any icon is loaded, so a failed control leaves only the window
// to destroy.
HWND BuildWizardWindow(const std::string& caption) {
  WindowOptions options;
  options.number = kWizardWindowNumber;
  options.caption = " " + caption;
  options.clientWidth = 480;
  options.clientHeight = 335;
  options.frame = WindowFrame::kCaptionOnly;
  options.place = WindowPlace::kScreenCentre;
  HWND wizard = CreateTopWindow(options);
  if (!wizard) return nullptr;

  for (const ControlSpec& row : kControls) {
    HWND parent = row.panel ? WizardControlOf(wizard, row.panel) : wizard;
    const std::string text = row.group ? Text(row.group, row.key) : ComposedText(row.number);
    HWND control = CreateControl(parent, row.number, row.kind, row.x, row.y, row.width,
                                 row.height, text,
                                 row.number == kAcceptOption ? WS_GROUP : 0);
    if (!control) {
      DestroyWindow(wizard);
      return nullptr;
    }
    // Font numbers run from 1 to 6, hence the minus one; example: font 5 is Arial 12 bold.
    if (row.font) {
      const FontSpec& font = kFonts[row.font - 1];
      SetControlFont(control, PointFont(font.face, font.points, font.bold));
    }
    ApplyColour(control, row);
  }
  // Hidden only after every control exists, since panels must exist for their children to be
  // placed on them.
  for (uint8_t number : kHiddenAtFirst) ShowControl(WizardControlOf(wizard, number), false);

  // Loaded on every build, so the header always has an icon even without header.ico.
  g_builtInIcon = LoadProgramIcon(Scaled(32));
  SetControlIcon(WizardControlOf(wizard, kHeaderIcon), g_builtInIcon);
  SetMainWindow(wizard);
  ShowWindow(wizard, SW_SHOW);
  UpdateWindow(wizard);
  return wizard;
}

HWND WizardControlOf(HWND wizard, int number) { return FindControl(wizard, number); }

// A handle is recorded only after its control accepted it.
void ShowInstallerImages(HWND wizard, const std::string& folder) {
  const std::string splash = folder + "splash.bmp";
  if (FileExists(splash)) {
    if (HBITMAP loaded = LoadBitmapFile(splash)) {
      HBITMAP shown = ScaledBitmap(loaded);
      if (SetControlBitmap(WizardControlOf(wizard, kSideImage), shown)) {
        g_sideImageFile = loaded;
        g_sideImage = shown;
      }
    }
  }
  const std::string header = folder + "header.ico";
  if (FileExists(header)) {
    HICON icon = LoadIconFile(header, Scaled(32));
    if (icon && SetControlIcon(WizardControlOf(wizard, kHeaderIcon), icon)) g_headerIcon = icon;
  }
}

void CreateSeparatorLine(HWND wizard) {
  // At y 300, the lower edge of the page panels and just above the buttons at y 307.
  CreateControl(wizard, 0, ControlKind::kSeparator, 0, 300, 483, 2, "");
}

void CloseWizardWindow(HWND wizard) {
  // The window is destroyed before the pictures it shows are freed.
  if (IsWindow(wizard)) DestroyWindow(wizard);
  // The scaled copy is deleted on its own only when it differs from the loaded bitmap.
  if (g_sideImage && g_sideImage != g_sideImageFile) DeleteObject(g_sideImage);
  if (g_sideImageFile) DeleteObject(g_sideImageFile);
  if (g_headerIcon) DestroyIcon(g_headerIcon);
  if (g_builtInIcon) DestroyIcon(g_builtInIcon);
  // Reset so that a later build and close start from empty handles.
  g_sideImage = g_sideImageFile = nullptr;
  g_headerIcon = g_builtInIcon = nullptr;
}
