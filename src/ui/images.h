#pragma once
// Pictures shown in image controls: bitmaps and icons from files or from the program's
// resources, at the size the screen's resolution asks for.
#include <windows.h>

#include <string>

// Null when the file is missing or does not load as that kind of picture.
HBITMAP LoadBitmapFile(const std::string& path);
// The icon image that fits `size` pixels best, scaled to it.
HICON LoadIconFile(const std::string& path, int size);
// The program's own icon resource 1, likewise.
HICON LoadProgramIcon(int size);

// A copy of the bitmap at its size scaled for the screen (ui/dpi.h), stretched with a smoothing
// filter; the bitmap itself at 96 DPI. The caller owns the result when it differs from `bitmap`.
HBITMAP ScaledBitmap(HBITMAP bitmap);

// Shows the picture in an image control (ui/controls.h kImage), switching the control between
// bitmap and icon as needed. The caller keeps the picture alive while it is shown. Returns false
// when the control or the picture is missing.
bool SetControlBitmap(HWND control, HBITMAP bitmap);
bool SetControlIcon(HWND control, HICON icon);
