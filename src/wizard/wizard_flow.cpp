// The wizard's pages and its event loop: preparation, the page moves of Next and Back, and what
// every control does.
#include <windows.h>
#include <shlobj.h>

#include "core/interface_texts.h"
#include "core/text.h"
#include "install/folders.h"
#include "platform/files.h"
#include "platform/programs.h"
#include "platform/run_state.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/window.h"
#include "wizard/start_menu_chooser.h"
#include "wizard/viewer.h"
#include "wizard/wizard.h"
#include "wizard/wizard_pages.h"

HWND g_wizard = nullptr;

HWND WizardControl(int number) { return WizardControlOf(g_wizard, number); }
void ShowWizardControl(int number, bool show) { ShowControl(WizardControl(number), show); }
void SetWizardText(int number, const std::string& text) {
  SetControlText(WizardControl(number), text);
}
std::string WizardText(int number) { return ControlText(WizardControl(number)); }

// Decides whether the finish page offers to start the program and whether the desktop-icon box
// stays visible; Prepare and RunWizardInstallation both ask it.
bool ProgramIsExe() { return EqualsNoCase(ExtensionOf(g_run.setup.progExe), "exe"); }

namespace {

// Decides whether closing the window acts as Finish or as Cancel; Prepare resets it for every run
// of the wizard.
bool g_installed = false;  // the Install button has run the installation

// Whether the pages exist is asked afresh at every move: a viewer that holds text.
bool LicencePresent() { return ViewerHasText(WizardControl(kLicenceViewer)); }
// Both viewers are filled once by Prepare, so a page whose file was missing stays absent for the
// whole run.
bool InformationPresent() { return ViewerHasText(WizardControl(kInformationViewer)); }

// The texts come from the page's group under the keys "Titel" and "Msg", e.g. group "Page03" for
// the settings page.
void SetHeader(const char* page) {
  SetWizardText(kHeaderTitle, Text(page, "Titel"));
  SetWizardText(kHeaderMessage, Text(page, "Msg"));
}

// The licence or readme, as rich text when there is one, else as plain text.
void LoadPageText(const char* name, int viewer) {
  // The .rtf file wins over the .txt file; when neither exists the viewer stays empty, and
  // NextPage and PreviousPage then skip its page.
  const std::string base = g_run.tempFolder + name;
  if (FileExists(base + ".rtf"))
    LoadViewerFile(base + ".rtf", WizardControl(viewer));
  else if (FileExists(base + ".txt"))
    LoadViewerFile(base + ".txt", WizardControl(viewer));
}

// Page 5 drops the header layout for the side image and the finish panel, and puts Install where
// Next was; Back stays, so the user can still return before installing.
void ShowFinishPage() {
  ShowWizardControl(kHeaderPanel, false);
  ShowWizardControl(kInformationPanel, false);
  ShowWizardControl(kFinishPanel, true);
  ShowWizardControl(kSideImage, true);
  ShowWizardControl(kInstallButton, true);
  ShowWizardControl(kNextButton, false);
}

// The caller hides whichever panel was shown before; this only adds the settings panel and its
// header texts.
void ShowSettingsPage() {
  ShowWizardControl(kSettingsPanel, true);
  SetHeader("Page03");
}

// Back is hidden because there is no page before the welcome page.
void ShowWelcomePage() {
  ShowWizardControl(kHeaderPanel, false);
  ShowWizardControl(kLicencePanel, false);
  ShowWizardControl(kWelcomePanel, true);
  ShowWizardControl(kSideImage, true);
  ShowWizardControl(kBackButton, false);
}

// The counter is advanced first and the switch shows the new page; a page with an empty viewer is
// skipped by raising the counter again. Example: on page 1 with no licence, page becomes 2,
// LicencePresent is false, page is set to 3 and the settings page shows. Back from 3 then lands on
// 2, where PreviousPage finds no licence either and goes on to 1.
void NextPage() {
  uint8_t& page = g_run.page;
  ++page;
  switch (page) {
    case 2:
      ShowWizardControl(kWelcomePanel, false);
      ShowWizardControl(kSideImage, false);
      ShowWizardControl(kHeaderPanel, true);
      ShowWizardControl(kBackButton, true);
      if (LicencePresent()) {
        ShowWizardControl(kLicencePanel, true);
        // Prepare checks Decline, so on the first visit Next stays disabled until Accept is
        // clicked; on later visits the option the user left decides.
        EnableControl(WizardControl(kNextButton),
                      IsControlChecked(WizardControl(kAcceptOption)));
        SetHeader("Page02");
      } else {
        page = 3;
        ShowSettingsPage();
      }
      break;
    case 3:
      ShowWizardControl(kLicencePanel, false);
      ShowSettingsPage();
      break;
    case 4:
      ShowWizardControl(kSettingsPanel, false);
      if (InformationPresent()) {
        ShowWizardControl(kInformationPanel, true);
        SetHeader("Page04");
      } else {
        page = 5;
        ShowFinishPage();
      }
      break;
    case 5:
      ShowFinishPage();
      break;
    // Next is hidden on page 5, so any move past it holds the counter at 5.
    default:
      page = 5;
      break;
  }
}

// Mirrors NextPage: the counter is lowered first, and a page with an empty viewer is skipped by
// lowering it again.
void PreviousPage() {
  uint8_t& page = g_run.page;
  --page;
  switch (page) {
    case 1:
      ShowWelcomePage();
      // Page 2 may have disabled Next while Decline was selected; page 1 must always allow moving
      // on.
      EnableControl(WizardControl(kNextButton), true);
      break;
    case 2:
      ShowWizardControl(kSettingsPanel, false);
      if (LicencePresent()) {
        ShowWizardControl(kLicencePanel, true);
        SetHeader("Page02");
      } else {
        page = 1;
        ShowWelcomePage();
      }
      break;
    case 3:
      ShowWizardControl(kInformationPanel, false);
      ShowSettingsPage();
      break;
    // Leaving the finish page restores the header layout and the Next and Cancel buttons that page
    // 5 replaced.
    case 4:
      ShowWizardControl(kFinishPanel, false);
      ShowWizardControl(kSideImage, false);
      ShowWizardControl(kInstallButton, false);
      ShowWizardControl(kNextButton, true);
      ShowWizardControl(kCancelButton, true);
      ShowWizardControl(kHeaderPanel, true);
      if (InformationPresent()) {
        ShowWizardControl(kInformationPanel, true);
      } else {
        page = 3;
        ShowSettingsPage();
      }
      break;
    // Back is hidden on page 1; a counter that wrapped from 0 to 255 also ends here and is held at
    // 1.
    default:
      page = 1;
      break;
  }
}

// Appends `name` to `folder` unless the folder already ends with it (directly after a trailing
// backslash, else after an added backslash). An empty name appends nothing.
std::string WithLastComponent(const std::string& folder, const std::string& name) {
  // Example: folder "C:\Apps\" and name "App" give bare "C:\Apps", which does not end with "App",
  // so the result is "C:\Apps\App"; "C:\Apps\App\" comes back unchanged. The test is a
  // case-sensitive suffix match, so "C:\MyApp" also counts as ending with "App".
  if (name.empty()) return folder;
  const std::string bare = folder.size() > 0 && folder.back() == '\\'
                               ? folder.substr(0, folder.size() - 1)
                               : folder;
  if (bare.size() >= name.size() && bare.compare(bare.size() - name.size(), name.size(), name) == 0)
    return folder;
  return WithBackslash(folder) + name;
}

// At BFFM_INITIALIZED, wParam TRUE tells the dialog that `data` is a path string: the programDir
// pointer that BrowseForFolder put into lParam.
int CALLBACK SelectStartFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

// The system's folder browser, starting at the proposed program directory; empty when cancelled.
std::string BrowseForFolder() {
  // A reference into g_run.setup, so the pointer handed to the callback stays valid while the
  // modal dialog runs.
  const std::string& start = g_run.setup.programDir;
  const std::string& prompt = Text("Requester", "RQ2_Titel");
  BROWSEINFOA info{};
  info.hwndOwner = g_wizard;
  info.lpszTitle = prompt.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = SelectStartFolder;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  // A null item list means the user cancelled.
  if (!chosen) return {};
  char path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListA(chosen, path);
  // The item list is freed whether or not the path could be read.
  CoTaskMemFree(chosen);
  // A chosen item without a file-system path gives an empty result, just as a cancel does.
  return ok && path[0] ? WithBackslash(path) : std::string();
}

// A search for empty text finds nothing: an empty subfolder or folder value is never "contained".
bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// On leaving the field the product subfolder is appended unless it already appears anywhere in the
// text. Example: "D:\Programs" with subfolder "App" becomes "D:\Programs\App". A text that already
// contains the subfolder is left exactly as typed, without the added backslash.
void ProgramFolderLeft() {
  const std::string text = WithBackslash(WizardText(kProgramFolderField));
  const std::string& subfolder = g_run.setup.productSubfolder;
  if (!Contains(text, subfolder)) SetWizardText(kProgramFolderField, text + subfolder);
}

// A cancelled browse leaves the field as it is.
void ChangeProgramFolder() {
  const std::string chosen = BrowseForFolder();
  if (!chosen.empty())
    SetWizardText(kProgramFolderField, WithLastComponent(chosen, g_run.setup.productSubfolder));
}

// An emptied field gets the proposed folder back; otherwise the whole proposed folder, which may
// have several components, is appended unless it already appears in the text.
void StartMenuFieldLeft() {
  const std::string text = WizardText(kStartMenuField);
  const std::string& folder = g_run.setup.startMenuFolder;
  if (text.empty())
    SetWizardText(kStartMenuField, folder);
  else if (!Contains(text, folder))
    SetWizardText(kStartMenuField, WithBackslash(text) + folder);
}

void ChangeStartMenu() {
  // Example: proposed "Vendor\App" gives own "App", and a chosen "Programs\Games" becomes
  // "Programs\Games\App".
  const std::string chosen = ChooseStartMenuFolder(WizardText(kStartMenuField));
  if (chosen.empty()) return;
  // The product's own folder: the last component of the proposed start-menu folder, none when
  // that ends in a backslash.
  const std::string& proposed = g_run.setup.startMenuFolder;
  const size_t slash = proposed.rfind('\\');
  const std::string own = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
  SetWizardText(kStartMenuField, WithLastComponent(chosen, own));
}

// Ends the program that Prepare started from the temporary folder; both Cancel and Finish call
// this, and nothing happens when it was never started or has already ended.
void EndWhileSetup() {
  const ProgramHandle program = g_run.whileSetupProgram;
  if (!IsProgramHandle(program) || !IsProgramRunning(program)) return;
  KillProgram(program);
  CloseProgram(program);
  Sleep(500);  // lets the program's windows go before the installer's end phase
}

// Clearing both requests means the end phase starts nothing; quitRequest ends RunWizard's loop
// after the current event.
void Cancel() {
  EndWhileSetup();
  g_run.startRequest = false;
  g_run.restartRequest = false;
  g_run.cancelled = true;
  g_run.quitRequest = 1;
}

void Finish() {
  EndWhileSetup();
  // RunWizardInstallation shows and checks this box only for an .exe, so otherwise it stays
  // unchecked; restartRequest is left as it was.
  g_run.startRequest = IsControlChecked(WizardControl(kRunProgramCheck));
  g_run.quitRequest = 1;
}

void OpenHomepage() {
  // The link's own text is the address, put there by Prepare from setup.web.
  LaunchProgram("RunDll32.exe", "Url.dll,FileProtocolHandler " + WizardText(kHomepageLink), "",
                false);
}

void Install() {
  // The whole installation runs inside this click, in the event loop's thread; g_installed is set
  // only once it returns.
  RunWizardInstallation();
  g_installed = true;
}

// Focus loss matters only for the two edit fields and clicks for the rest; every other event type
// is ignored.
void OnControl(const UiEvent& event) {
  if (event.type == EventType::kFocusLost) {
    if (event.control == kProgramFolderField) ProgramFolderLeft();
    if (event.control == kStartMenuField) StartMenuFieldLeft();
    return;
  }
  if (event.type != EventType::kClick) return;
  switch (event.control) {
    case kAcceptOption: EnableControl(WizardControl(kNextButton), true); break;
    case kDeclineOption: EnableControl(WizardControl(kNextButton), false); break;
    case kProgramFolderChange: ChangeProgramFolder(); break;
    // The box also decides at installation whether start-menu shortcuts are made, whatever the
    // field holds.
    case kNoStartMenuCheck: {
      const bool none = IsControlChecked(WizardControl(kNoStartMenuCheck));
      EnableControl(WizardControl(kStartMenuField), !none);
      EnableControl(WizardControl(kStartMenuChange), !none);
      break;
    }
    case kStartMenuChange: ChangeStartMenu(); break;
    case kHomepageLink: OpenHomepage(); break;
    case kNextButton: NextPage(); break;
    case kBackButton: PreviousPage(); break;
    case kCancelButton: Cancel(); break;
    case kInstallButton: Install(); break;
    case kFinishButton: Finish(); break;
    default: break;
  }
}

// Resets the run state for a fresh wizard; loading the viewers here fixes for the whole run which
// pages exist.
void Prepare() {
  SetupDescriptor& setup = g_run.setup;
  g_run.cancelled = false;
  g_run.quitRequest = 0;
  g_run.page = 1;
  g_installed = false;

  LoadPageText("licence", kLicenceViewer);
  // Decline is checked before the licence page can be seen, so accepting always takes a click.
  SetControlChecked(WizardControl(kDeclineOption), true);
  LoadPageText("readme", kInformationViewer);

  if (setup.web.empty())
    ShowWizardControl(kHomepageLink, false);
  else
    SetWizardText(kHomepageLink, setup.web);
  if (!ProgramIsExe()) g_run.startRequest = false;
  // A descriptor without a start menu hides all four start-menu controls; the installation then
  // skips the shortcuts as well.
  if (setup.startMenu == 0)
    for (int number : {kStartMenuLabel, kStartMenuField, kStartMenuChange, kNoStartMenuCheck})
      ShowWizardControl(number, false);
  // A run that will restart does not also start the program.
  if (g_run.restartRequest) g_run.startRequest = false;
  SetWizardText(kProgramFolderField, setup.programDir);
  SetWizardText(kStartMenuField, setup.startMenuFolder);
  SetControlChecked(WizardControl(kDesktopIconCheck), setup.desktopIconChoice != 0);
  if (!ProgramIsExe()) {
    // Only hidden: its state still decides the desktop shortcut.
    ShowWizardControl(kDesktopIconCheck, false);
    g_run.startRequest = false;
  }
  SetWizardText(kStatusLine, Text("Install", "Msg0") + " " + setup.prgSize);
  ShowInstallerImages(g_wizard, g_run.tempFolder);
  CreateSeparatorLine(g_wizard);

  // The program, when named and present, runs while the wizard is open and is ended by
  // EndWhileSetup.
  const std::string whileSetup = g_run.tempFolder + setup.whileSetup;
  if (!setup.whileSetup.empty() && FileExists(whileSetup))
    g_run.whileSetupProgram = StartProgram(whileSetup, setup.whileParam, g_run.tempFolder, false);
}

}  // namespace

bool OpenWizard(const std::string& caption) {
  g_wizard = BuildWizardWindow(caption);
  return g_wizard != nullptr;
}

// The loop runs until quitRequest becomes nonzero, which only Cancel and Finish set here.
void RunWizard() {
  Prepare();
  while (g_run.quitRequest == 0) {
    const UiEvent event = WaitEvent();
    // The thread was told to quit, or the window is gone: nothing is left to wait for.
    if (event.type == EventType::kNone ||
        (event.type == EventType::kDestroyed && event.window == g_wizard)) {
      // Treated as Cancel whether or not the installation has already run.
      Cancel();
      break;
    }
    // Events of other windows are not for the wizard.
    if (event.window != g_wizard) continue;
    if (event.type == EventType::kClose) {
      // Before the installation a close ends the run as Cancel does; after it as Finish does.
      if (g_installed)
        Finish();
      else
        Cancel();
      continue;
    }
    OnControl(event);
  }
  CloseWizardWindow(g_wizard);
  // Cleared so that lookups through g_wizard no longer reach the destroyed window.
  g_wizard = nullptr;
}
