/*
 * Reads the screen DPI once and caches it, then scales 96-DPI layout values with rounding; at 120
 * DPI, 10 becomes 13.
 */
#include "ui/dpi.h"

int ScreenDpi() {
  static int dpi = 0;
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    if (dpi <= 0) dpi = 96;
  }
  return dpi;
}

int Scaled(int pixels) { return MulDiv(pixels, ScreenDpi(), 96); }

RECT ScaledRect(int x, int y, int width, int height) {
  return RECT{Scaled(x), Scaled(y), Scaled(x + width), Scaled(y + height)};
}
