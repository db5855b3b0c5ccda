#include "ui/images.h"

namespace {
void SetImageKind(HWND control, LONG kind) {
  LONG style = GetWindowLongA(control, GWL_STYLE);
  if ((style & SS_TYPEMASK) != kind) SetWindowLongA(control, GWL_STYLE, (style & ~SS_TYPEMASK) | kind);
}
}  // namespace

HBITMAP LoadBitmapFile(const std::string& path) {
  return static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

HICON LoadIconFile(const std::string& path, int size) {
  return static_cast<HICON>(
      LoadImageA(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
}

bool SetControlBitmap(HWND control, HBITMAP bitmap) {
  if (!control || !bitmap) return false;
  SetImageKind(control, SS_BITMAP);
  SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  InvalidateRect(control, nullptr, TRUE);
  return true;
}

bool SetControlIcon(HWND control, HICON icon) {
  if (!control || !icon) return false;
  SetImageKind(control, SS_ICON);
  SendMessageA(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  InvalidateRect(control, nullptr, TRUE);
  return true;
}
