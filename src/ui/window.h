#pragma once
// Windows of the installer's own class: top-level windows with a client area of fixed size and
// child containers (panels) that hold controls. A record is attached to each window at
// WM_NCCREATE and freed at WM_NCDESTROY; control notifications and close requests become events
// (ui/events.h).
#include <windows.h>

#include <cstdint>
#include <string>

// Sees a window's messages before the layer does. Returns true when it handled the message and
// put its answer in `result`.
using WindowHook = bool (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result);

enum class WindowFrame : uint8_t {
  kCaptionOnly,  // caption bar only: no system menu, so no close, minimise or maximise box
  kSystemMenu,   // caption bar with system menu and close box
};

enum class WindowPlace : uint8_t {
  kScreenCentre,  // centred on the screen's work area
  kCentreOn,      // centred on `centreOn`; at `x`, `y` on the screen when that is null
  kAt,            // at `x`, `y` on the screen
};

// Sizes and screen positions are pixels of the 96-DPI layout; the layer scales them for the
// screen (ui/dpi.h).
struct WindowOptions {
  int number = 0;           // reported with every event of the window
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  WindowFrame frame = WindowFrame::kCaptionOnly;
  WindowPlace place = WindowPlace::kScreenCentre;
  HWND centreOn = nullptr;
  int x = 0;
  int y = 0;
  HWND owner = nullptr;
};

// Creates the window hidden, so the caller can add its controls and show it when all exist.
// Returns null when the class cannot be registered or the window cannot be created.
HWND CreateTopWindow(const WindowOptions& options);

// The number given at creation (for a panel: its control number); 0 for other windows.
int WindowNumber(HWND window);

// Replaces the window's hook (null removes it).
void SetWindowHook(HWND window, WindowHook hook);

// Paints the window's (or panel's) background in this colour instead of the dialog colour.
void SetWindowBackground(HWND window, COLORREF colour);

// The installer's main window (the wizard, once it exists). Dialogs disable it while they are
// open. Null while there is none.
void SetMainWindow(HWND window);
HWND MainWindow();

// Registers the class of the layer's windows once; true when it is registered.
bool RegisterUiClass();
extern const char kUiWindowClass[];
