#include "ui/window.h"

#include <commctrl.h>

#include "ui/colours.h"
#include "ui/dpi.h"
#include "ui/events.h"

const char kUiWindowClass[] = "KestravonWindow";

namespace {
struct WindowRecord {
  int number = 0;
  WindowHook hook = nullptr;
  HBRUSH background = nullptr;  // shared brush from the colour table, not owned
};

// What CreateWindowExA hands to WM_NCCREATE: the record to attach, and whether it was attached.
// From then on WM_NCDESTROY frees it, also when the creation fails after WM_NCCREATE.
struct Creation {
  WindowRecord* record;
  bool attached = false;
};

HWND g_mainWindow = nullptr;

WindowRecord* RecordOf(HWND window) {
  return reinterpret_cast<WindowRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The record of a window of the layer's class; null for any other window, whose user data is
// not ours to read.
WindowRecord* UiRecord(HWND window) {
  char name[32];
  if (!window || !GetClassNameA(window, name, sizeof(name)) ||
      lstrcmpiA(name, kUiWindowClass) != 0)
    return nullptr;
  return RecordOf(window);
}

// Notifications of common controls that callers act on; drawing and tooltip traffic is not queued.
bool IsQueuedNotification(UINT code) {
  return code == NM_CLICK || code == NM_DBLCLK || code == NM_RETURN || code == TVN_SELCHANGEDA ||
         code == TVN_SELCHANGEDW;
}

LRESULT CALLBACK UiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* creation = static_cast<Creation*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->record));
    creation->attached = true;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  WindowRecord* record = RecordOf(window);
  if (record && record->hook) {
    LRESULT result = 0;
    if (record->hook(window, message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case WM_COMMAND:
      // Commands without a control (menu accelerators, dialog keys with no such button) carry
      // no control handle and are not control events.
      if (lParam != 0) {
        QueueControlEvent(window, LOWORD(wParam), HIWORD(wParam));
        return 0;
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && IsQueuedNotification(header->code))
        QueueControlEvent(window, static_cast<int>(header->idFrom), header->code);
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      HBRUSH brush = nullptr;
      if (AnswerColourRequest(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                              brush))
        return reinterpret_cast<LRESULT>(brush);
      break;
    }
    case WM_ERASEBKGND:
      if (record && record->background) {
        RECT area;
        GetClientRect(window, &area);
        FillRect(reinterpret_cast<HDC>(wParam), &area, record->background);
        return 1;
      }
      break;
    case WM_CLOSE:
      // Closing is the caller's decision: the request becomes an event and nothing is destroyed.
      QueueCloseEvent(window);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      delete record;
      if (window == g_mainWindow) g_mainWindow = nullptr;
      // Panels end with their window; only a top-level window's end is an event.
      if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) QueueDestroyedEvent(window);
      ForgetDestroyedControls();
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

RECT WorkArea() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}
}  // namespace

bool RegisterUiClass() {
  static bool registered = false;
  if (registered) return true;
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = UiWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kUiWindowClass;
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
  // A class left registered by an earlier attempt in this process is just as good.
  registered = RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

HWND CreateTopWindow(const WindowOptions& options) {
  if (!RegisterUiClass()) return nullptr;
  // No WS_CLIPCHILDREN: group frames draw only their edge and rely on the parent painting the
  // ground beneath them.
  DWORD style = WS_OVERLAPPED | WS_CAPTION;
  if (options.frame == WindowFrame::kSystemMenu) style |= WS_SYSMENU;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, Scaled(options.clientWidth), Scaled(options.clientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;

  int x = Scaled(options.x), y = Scaled(options.y);
  RECT around{};
  bool centre = false;
  if (options.place == WindowPlace::kScreenCentre) {
    around = WorkArea();
    centre = true;
  } else if (options.place == WindowPlace::kCentreOn && options.centreOn &&
             GetWindowRect(options.centreOn, &around)) {
    centre = true;
  }
  if (centre) {
    x = around.left + (around.right - around.left - width) / 2;
    y = around.top + (around.bottom - around.top - height) / 2;
  }

  Creation creation{new WindowRecord{options.number, nullptr, nullptr}};
  HWND window = CreateWindowExA(exStyle, kUiWindowClass, options.caption.c_str(), style, x, y, width,
                                height, options.owner, nullptr, GetModuleHandleA(nullptr), &creation);
  if (!window && !creation.attached) delete creation.record;
  return window;
}

int WindowNumber(HWND window) {
  WindowRecord* record = UiRecord(window);
  return record ? record->number : 0;
}

void SetWindowHook(HWND window, WindowHook hook) {
  if (WindowRecord* record = UiRecord(window)) record->hook = hook;
}

void SetWindowBackground(HWND window, COLORREF colour) {
  if (WindowRecord* record = UiRecord(window)) {
    record->background = SolidBrush(colour);
    InvalidateRect(window, nullptr, TRUE);
  }
}

void SetMainWindow(HWND window) { g_mainWindow = window; }
HWND MainWindow() { return g_mainWindow; }

// Used by ui/controls.cpp for panels: the same class and record as top-level windows.
HWND CreatePanelWindow(HWND parent, int number, DWORD style, DWORD exStyle, int x, int y, int width,
                       int height) {
  if (!RegisterUiClass()) return nullptr;
  Creation creation{new WindowRecord{number, nullptr, nullptr}};
  HWND panel = CreateWindowExA(exStyle | WS_EX_CONTROLPARENT, kUiWindowClass, "", style, x, y,
                               width, height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)),
                               GetModuleHandleA(nullptr), &creation);
  if (!panel && !creation.attached) delete creation.record;
  return panel;
}
