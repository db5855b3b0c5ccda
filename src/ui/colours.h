#pragma once
// Colours of single controls: text and background colours answered to the system's colour
// requests (WM_CTLCOLOR...) by the layer's windows, and the solid brushes they need.
#include <windows.h>

// One brush per colour, made on first use and kept for the life of the process.
HBRUSH SolidBrush(COLORREF colour);

// The control is drawn with this text colour on an opaque background of this colour.
void SetControlColours(HWND control, COLORREF text, COLORREF background);

// The control's text is drawn on a transparent background, in `hover` while the mouse is over
// it (ui/controls.cpp marks that) and in the system's text colour otherwise.
void SetLinkColours(HWND control, COLORREF hover);
void SetLinkHover(HWND control, bool hover);

// Removes the control's entry; its requests get the default handling again.
void ClearControlColours(HWND control);

// Answers a colour request for `control`: true with the brush to return when it has an entry.
bool AnswerColourRequest(HWND control, HDC dc, HBRUSH& brush);

// Drops the entries of controls that no longer exist, so a reused handle gets no stale colours.
void ForgetDestroyedControls();
