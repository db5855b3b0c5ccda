// The installation as the Install button runs it: the same steps as the quiet run, with the
// progress list, the progress bar and the status line of page 5, and the choices of page 3.
#include <windows.h>
#include <commctrl.h>

#include "core/interface_texts.h"
#include "install/folders.h"
#include "install/install_settings.h"
#include "install/installation.h"
#include "install/script_task.h"
#include "install/shortcuts.h"
#include "install/user_tasks.h"
#include "package/package.h"
#include "platform/files.h"
#include "platform/run_state.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "wizard/wizard_pages.h"

namespace {

// Set just before the progress hook is installed; MoveProgressBar reaches the bar only through
// this handle.
HWND g_progressBar = nullptr;

// Range and position are both sent on every call, so the hook needs no separate setup step.
void MoveProgressBar(uint32_t position, uint32_t maximum) {
  // The bar counts in 32-bit signed steps; packages stay below 2 GiB.
  SendMessageA(g_progressBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
  SendMessageA(g_progressBar, PBM_SETPOS, position, 0);
}

void AddLine(const std::string& text) {
  SendMessageA(WizardControl(kProgressList), LB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(text.c_str()));
}

// Rewrites line `index`, or adds it when the list is still shorter. Example: on an empty list
// PutLine(0, …) inserts the first line; later PutLine(3, …) replaces the "copying" line with its
// Ready form.
void PutLine(int index, const std::string& text) {
  HWND list = WizardControl(kProgressList);
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) > index) SendMessageA(list, LB_DELETESTRING, index, 0);
  SendMessageA(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
}

// Example: title "Tool", version "2.1" and no date give "Tool  -  Version 2.1".
std::string TitleLine() {
  const SetupDescriptor& setup = g_run.setup;
  std::string line = setup.titel;
  if (!setup.version.empty()) line += "  -  Version " + setup.version;
  if (!setup.date.empty()) line += "   (" + setup.date + ")";
  return line;
}

std::string AuthorLine() {
  const SetupDescriptor& setup = g_run.setup;
  // Without an author the line starts empty, but the e-mail part is still appended when present.
  std::string line = setup.author.empty() ? std::string() : "\xA9 " + setup.author;
  if (!setup.email.empty()) line += "   ( " + setup.email + " )";
  return line;
}

}  // namespace

// Runs after a click on Install while page 5 shows; the order matters: the directory comes from
// the field before the descriptor is read at install time, and the hook is set only around the
// package installation.
void RunWizardInstallation() {
  SetupDescriptor& setup = g_run.setup;
  ShowWizardControl(kFinishMessage, false);
  ShowWizardControl(kStatusLine, true);
  ShowWizardControl(kProgressList, true);
  ShowWizardControl(kBackButton, false);
  ShowWizardControl(kInstallButton, false);
  SetControlChecked(WizardControl(kRunProgramCheck), false);
  SetWizardText(kStatusLine, Text("Page05", "Install") + " .....");
  FlushEvents();

  // The field's text, with a trailing backslash added, becomes the installation directory.
  SetInstallationDirectory(WithBackslash(WizardText(kProgramFolderField)));
  ReadDescriptorAtInstall();
  PutLine(0, TitleLine());
  PutLine(1, AuthorLine());
  PutLine(2, "");
  FlushEvents();
  const std::string& copying = Text("Install", "Msg1");
  PutLine(3, copying + " .....");
  FlushEvents();

  g_progressBar = WizardControl(kProgressBar);
  ShowWizardControl(kProgressBar, true);
  // Removed again right after, so later steps do not move the bar.
  SetInstallProgressHook(MoveProgressBar);
  InstallProductPackage(true);
  SetInstallProgressHook(nullptr);
  PutLine(3, copying + "   -->   *** " + Text("Install", "Ready") + " ***");
  AddLine("");
  FlushEvents();

  CopyUpdaterLanguageFile();
  // A product installed through the wizard is listed among the system's programs as well.
  WriteInstalledProgramsEntry();
  const bool desktopIcon = IsControlChecked(WizardControl(kDesktopIconCheck));
  if (desktopIcon) {
    AddLine(Text("Install", "Msg2"));
    FlushEvents();
    CreateDesktopShortcut();
  }
  // The user's "no start menu" choice overrides the descriptor; startMenuFolder then stays empty
  // for WriteInstallSettings.
  if (IsControlChecked(WizardControl(kNoStartMenuCheck))) setup.startMenu = 0;
  std::string startMenuFolder;
  if (setup.startMenu != 0) {
    AddLine(Text("Install", "Msg3"));
    FlushEvents();
    startMenuFolder = WithBackslash(WizardText(kStartMenuField));
    CreateStartMenuShortcuts(startMenuFolder);
  }
  WriteInstallSettings(g_run.installDir, startMenuFolder, desktopIcon);

  AddLine(Text("Install", "Msg6"));
  RunUserTasks();
  KeepUninstallRecord();
  if (!setup.scriptFile.empty() && FileExists(g_run.tempFolder + setup.scriptFile))
    RunScriptTask(g_run.tempFolder + setup.scriptFile);

  ShowWizardControl(kProgressBar, false);
  SetWizardText(kStatusLine, Text("Page05", "Ready"));
  if (ProgramIsExe()) {
    // Prepare cleared startRequest for a restart or a program that is not an .exe, so this
    // proposal follows those rules.
    SetControlChecked(WizardControl(kRunProgramCheck), g_run.startRequest);
    ShowWizardControl(kRunProgramCheck, true);
  }
  // With Finish in place of Cancel, closing the window now acts as Finish too, since g_installed
  // is set.
  ShowWizardControl(kCancelButton, false);
  ShowWizardControl(kFinishButton, true);
}
