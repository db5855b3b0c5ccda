#pragma once
// The layer's layouts are given in pixels of a 96-DPI screen. On screens of other resolutions
// every position and size is scaled by DPI / 96, so that the windows stay crisp and the text fits
// as it does at 96 DPI. The edges of a rectangle are scaled, not its size, so controls that touch
// at 96 DPI still touch.
#include <windows.h>

// The screen's vertical resolution in dots per inch (the one the fonts are scaled by); 96 when it
// cannot be read. Read once: the installer is system-DPI-aware, so it does not change.
int ScreenDpi();

// A length or a coordinate of the 96-DPI layout on this screen, rounded to the nearest pixel.
int Scaled(int pixels);

// The rectangle of the 96-DPI layout on this screen: scaled left and top, scaled right and bottom
// edges.
RECT ScaledRect(int x, int y, int width, int height);
