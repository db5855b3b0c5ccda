#pragma once
// Driving a running installer from outside, as a user would: its windows are found by caption
// and its controls by their numbers; the test clicks, types, moves the focus and reads back.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "run_program.h"

// An installer process started by a test; killed at the end of the scope if still running.
class InstallerProcess {
 public:
  // Runs `exe` with `arguments` in `workingFolder`, with TMP and TEMP set to `tempFolder` and
  // the other variables of `environment`.
  InstallerProcess(const std::string& exe, const std::string& arguments,
                   const std::string& workingFolder, const std::string& tempFolder,
                   const EnvironmentChanges& environment = {});
  ~InstallerProcess();
  InstallerProcess(const InstallerProcess&) = delete;
  InstallerProcess& operator=(const InstallerProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  DWORD id() const { return id_; }
  DWORD thread() const { return thread_; }

  // A visible top-level window of the process with the layer's class and this caption; null
  // when none appeared in time.
  HWND WaitForWindow(const std::string& caption, DWORD timeoutMs = 30000) const;
  // A visible message box or system dialog (class #32770) of the process with this title (any
  // title when it is empty).
  HWND WaitForDialog(const std::string& title, DWORD timeoutMs = 30000) const;
  // Presses a button of such a dialog by its control number (IDOK, IDCANCEL, IDYES...).
  static bool Answer(HWND dialog, int button);
  // The message text of a message box.
  static std::string DialogText(HWND dialog);

  // Waits for the end; the exit code, or -1 when it did not end in time (then it is killed).
  int WaitExit(DWORD timeoutMs = 60000);

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  DWORD thread_ = 0;
};

// The wizard window (or another window of the layer) of a running installer.
class WindowDriver {
 public:
  explicit WindowDriver(HWND window) : window_(window) {}
  HWND window() const { return window_; }

  HWND Control(int number) const;
  std::string Text(int number) const;
  // Shown on screen: the control and every parent visible.
  bool Visible(int number) const;
  bool Enabled(int number) const;
  bool Checked(int number) const;
  RECT ClientRect(int number) const;  // in the control's own client coordinates
  RECT ScreenRect(int number) const;
  // The control's rectangle in its parent's client area (the window's, or its panel's).
  RECT RectInParent(int number) const;

  // Presses a button, check box or option button and waits until the installer has acted on
  // it (or, when the action opens a window of its own, until that window runs).
  void Click(int number) const;
  // Presses it without waiting: for an action that keeps the installer busy (the installation).
  void Press(int number) const;
  // Clicks a label (the homepage link) with the mouse.
  void ClickLabel(int number) const;
  // Puts the keyboard focus into the field, replaces its text and leaves it with the Tab key,
  // as a user types; waits until the installer has acted on the focus change.
  void Type(int number, const std::string& text) const;
  // Replaces the text without moving the focus.
  void SetText(int number, const std::string& text) const;
  // Sends the window a close request (as the system's close command does).
  void RequestClose() const;

  std::vector<std::string> ListLines(int number) const;
  int ProgressPosition(int number) const;
  int ProgressMaximum(int number) const;

  // Returns once the installer has acted on every message posted to its windows before.
  void Settle(DWORD timeoutMs = 10000) const;

 private:
  HWND window_;
};

// A picture of the window as it is on screen, saved as build tree + "screenshots\" + name +
// ".bmp" (scripts/screenshots.sh turns them into the README's pictures).
void SaveWindowScreenshot(HWND window, const std::string& name);
