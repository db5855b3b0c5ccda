// The demo product: a small window that says where it was installed.
#include <windows.h>

namespace {
// WinMain appends the executable's path after this heading; the 64 bytes beyond MAX_PATH hold the
// heading.
char g_text[MAX_PATH + 64] = "Kestravon Demo\r\n\r\nInstalled at:\r\n";

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      InflateRect(&area, -12, -12);
      // Length -1 makes DrawTextA measure up to the terminating NUL, and DT_WORDBREAK wraps a long
      // path inside the client area less a 12-pixel margin.
      DrawTextA(dc, g_text, -1, &area, DT_LEFT | DT_WORDBREAK);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      // The posted quit makes GetMessageA return 0, which ends WinMain's loop.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const size_t used = lstrlenA(g_text);
  // The limit is the space left after the heading, so a longer path is cut short instead of
  // running past g_text.
  GetModuleFileNameA(nullptr, g_text + used, static_cast<DWORD>(sizeof g_text - used));

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = "KestravonDemoApp";
  if (!RegisterClassA(&windowClass)) return 1;
  HWND window = CreateWindowA("KestravonDemoApp", "Kestravon Demo", WS_OVERLAPPEDWINDOW,
                              CW_USEDEFAULT, CW_USEDEFAULT, 420, 200, nullptr, nullptr, instance,
                              nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  MSG message;
  // GetMessageA returns -1 on failure, so the > 0 test stops on errors as well as on quit.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
