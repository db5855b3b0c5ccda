#pragma once
// Pictures shown in image controls: bitmaps and icons from files or from the program's
// resources.
#include <windows.h>

#include <string>

// Null when the file is missing or does not load as that kind of picture.
HBITMAP LoadBitmapFile(const std::string& path);
HICON LoadIconFile(const std::string& path, int size);

// Shows the picture in an image control (ui/controls.h kImage), switching the control between
// bitmap and icon as needed. The caller keeps the picture alive while it is shown. Returns false
// when the control or the picture is missing.
bool SetControlBitmap(HWND control, HBITMAP bitmap);
bool SetControlIcon(HWND control, HICON icon);
