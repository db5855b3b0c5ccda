/*
 * Reads and presses controls in the installer's windows by sending messages with a five-second
 * timeout, so a hung window makes the call fail instead of blocking the test. WindowAnswerer's
 * thread polls for the window by class and caption, sets found_ before calling onFound, then
 * presses the returned button. Wait and the destructor both join the thread, so found_ is read
 * only after the thread has ended. SaveScreenshot starts /usr/bin/import under Wine on the Unix
 * form of the build path.
 */
#include "dialog_helpers.h"

#include "test_paths.h"
#include "ui/controls.h"
#include "ui/window.h"
#include "win32_helpers.h"

std::string ControlTextOf(HWND window, int number) {
  HWND control = FindControl(window, number);
  if (!control) return {};
  char text[1024] = {};
  // WM_GETTEXT to a window of another thread waits until that thread takes its messages.
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_NORMAL, 5000, &ignored))
    return {};
  // A 1024-byte buffer holds at most 1023 characters plus the terminator, so longer text comes
  // back cut short.
  return text;
}

bool PressButton(HWND window, int number) {
  HWND button = FindControl(window, number);
  if (!button) return false;
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &ignored) != 0;
}

WindowAnswerer::WindowAnswerer(std::string caption, std::function<int(HWND)> onFound,
                               DWORD timeoutMs)
    : thread_([this, caption, onFound, timeoutMs] {
        HWND window = nullptr;
        WaitUntil([&] {
          window = FindOwnWindow(kUiWindowClass, caption);
          return window && IsWindowVisible(window);
        }, timeoutMs);
        // WaitUntil also returns on timeout, so the condition is checked again; a window that
        // never showed leaves found_ false and presses nothing.
        if (!window || !IsWindowVisible(window)) return;
        found_ = true;
        int button = onFound ? onFound(window) : 0;
        if (button != 0) PressButton(window, button);
      }) {}

WindowAnswerer::~WindowAnswerer() {
  if (thread_.joinable()) thread_.join();
}

bool WindowAnswerer::Wait() {
  if (thread_.joinable()) thread_.join();
  return found_;
}

void SaveScreenshot(const std::string& name) {
  std::string folder = BuildDir() + "screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  // Wine starts a Unix program given by its Unix path; the path of the picture is a Unix path too.
  std::string unixFolder = folder.substr(2);  // drop "Z:"
  for (char& c : unixFolder)
    if (c == '\\') c = '/';
  std::string command = "/usr/bin/import -window root \"" + unixFolder + "/" + name + ".png\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return;
  // Waits at most ten seconds and ignores the outcome, so a slow or failed capture leaves no
  // picture but never fails the test.
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
