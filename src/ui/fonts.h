#pragma once
// Fonts by face and point size. A font lives until the process ends: the installer makes a few,
// once, and controls keep referring to them.
#include <windows.h>

// Pixel height is the point size scaled by the screen's vertical resolution over 72, negative so
// that it selects the character height; weight 700 for bold, 400 otherwise; default character
// set. The same face, size and weight give the same font. Null when the font cannot be made.
HFONT PointFont(const char* face, int points, bool bold);

// The system's default GUI font, which every control of the layer starts with.
HFONT DefaultGuiFont();

void SetControlFont(HWND control, HFONT font);
