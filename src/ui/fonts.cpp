/*
 * Keeps every font PointFont makes in a process-wide list and returns the stored handle for a
 * repeated face, size and weight, so each combination is created once and never deleted.
 */
#include "ui/fonts.h"

#include <string>
#include <vector>

#include "ui/dpi.h"

namespace {
struct FontEntry {
  std::string face;
  int points;
  bool bold;
  HFONT font;
};
std::vector<FontEntry> g_fonts;

}  // namespace

HFONT PointFont(const char* face, int points, bool bold) {
  for (const FontEntry& entry : g_fonts)
    if (entry.points == points && entry.bold == bold && entry.face == face) return entry.font;
  // At 96 DPI, 10 points gives a height of -13; at 120 DPI it gives -17.
  HFONT font = CreateFontA(-MulDiv(points, ScreenDpi(), 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                           FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  // A failed creation is not stored, so the next call with the same arguments tries again.
  if (font) g_fonts.push_back(FontEntry{face, points, bold, font});
  return font;
}

HFONT DefaultGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void SetControlFont(HWND control, HFONT font) {
  if (control && font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
