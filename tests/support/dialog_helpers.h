#pragma once
// Answering the installer's own windows (the layer's window class, not #32770 dialogs) from a
// second thread while the test's thread runs the window's event loop.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

// Text of the control with this number inside `window` (panels included); empty when missing.
std::string ControlTextOf(HWND window, int number);

// Presses the button with this number inside `window` as a click would (BM_CLICK); false when
// there is no such control or the window did not answer in time.
bool PressButton(HWND window, int number);

// Starts a thread that waits for a visible top-level window of this process with the layer's
// class and exactly this caption, then calls `onFound` on that thread while the window is shown
// and presses the button whose number `onFound` returns (none for 0). Create it before the call
// that opens the window; Wait() joins and tells whether the window was seen.
class WindowAnswerer {
 public:
  WindowAnswerer(std::string caption, std::function<int(HWND)> onFound, DWORD timeoutMs = 20000);
  ~WindowAnswerer();
  WindowAnswerer(const WindowAnswerer&) = delete;
  WindowAnswerer& operator=(const WindowAnswerer&) = delete;
  bool Wait();

 private:
  bool found_ = false;
  std::thread thread_;
};

// Saves a picture of the whole display as build tree + "screenshots\" + name + ".png", for people
// to look at; a missing screenshot tool is not an error.
void SaveScreenshot(const std::string& name);
