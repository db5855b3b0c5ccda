/*
 * Loads bitmaps and icons, resamples a bitmap to the screen's DPI, and puts a picture into a
 * static image control after switching the control's image type to match.
 */
#include "ui/images.h"

#include "ui/dpi.h"

namespace {
// Only the SS_TYPEMASK bits are rewritten, and only when they differ, because a static control
// draws a bitmap or an icon according to that type.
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

HICON LoadProgramIcon(int size) {
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
}

HBITMAP ScaledBitmap(HBITMAP bitmap) {
  BITMAP info;
  // A null or unreadable handle comes back unchanged.
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return bitmap;
  const int width = Scaled(info.bmWidth), height = Scaled(info.bmHeight);
  // At 96 DPI both sizes are unchanged and the same handle is returned, so the caller owns nothing
  // new.
  if (width == info.bmWidth && height == info.bmHeight) return bitmap;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
  if (from && to && scaled) {
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, scaled);
    // Halftone averages the source pixels, where the default drops or repeats them.
    SetStretchBltMode(to, HALFTONE);
    // Halftone stretching needs the brush origin set after the mode is chosen.
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // Both original objects are put back before the DCs are deleted, so neither bitmap stays
    // selected into a DC.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return scaled ? scaled : bitmap;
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
