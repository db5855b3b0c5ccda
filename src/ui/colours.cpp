/*
 * Keeps two process-wide tables, both searched linearly: one solid brush per colour, and one
 * colour entry per control handle. Setters fill an entry, and the layer's windows answer
 * WM_CTLCOLOR requests through AnswerColourRequest, which looks the control up and sets the DC's
 * colours. Link entries draw transparent text whose colour changes on hover, while plain entries
 * draw opaque. Entries last until ClearControlColours or ForgetDestroyedControls removes them;
 * brushes are never deleted.
 */
#include "ui/colours.h"

#include <vector>

namespace {
struct BrushEntry {
  COLORREF colour;
  HBRUSH brush;
};

struct ColourEntry {
  HWND control;
  COLORREF text;
  COLORREF background;
  bool link;   // transparent background, `text` only while hovered
  // Whether the mouse is over a link control; read only when link is set.
  bool hover;
};

// Entries are never removed or deleted, so a brush once returned stays valid for the whole
// process.
std::vector<BrushEntry> g_brushes;
// Pointers and references into g_entries become invalid when it grows or shrinks, so they are used
// only before the next add or erase.
std::vector<ColourEntry> g_entries;

ColourEntry* Find(HWND control) {
  for (ColourEntry& entry : g_entries)
    if (entry.control == control) return &entry;
  return nullptr;
}

ColourEntry& FindOrAdd(HWND control) {
  if (ColourEntry* entry = Find(control)) return *entry;
  // A new entry starts black on black and not a link; each caller sets its fields right after.
  g_entries.push_back(ColourEntry{control, 0, 0, false, false});
  return g_entries.back();
}
}  // namespace

HBRUSH SolidBrush(COLORREF colour) {
  for (const BrushEntry& entry : g_brushes)
    if (entry.colour == colour) return entry.brush;
  HBRUSH brush = CreateSolidBrush(colour);
  // A failed CreateSolidBrush is not cached: null reaches the caller, and the next call for that
  // colour tries again.
  if (brush) g_brushes.push_back(BrushEntry{colour, brush});
  return brush;
}

void SetControlColours(HWND control, COLORREF text, COLORREF background) {
  if (!control) return;
  ColourEntry& entry = FindOrAdd(control);
  entry.text = text;
  entry.background = background;
  entry.link = false;
  SolidBrush(background);  // made now, so a colour request never has to create one
  InvalidateRect(control, nullptr, TRUE);
}

void SetLinkColours(HWND control, COLORREF hover) {
  if (!control) return;
  ColourEntry& entry = FindOrAdd(control);
  entry.text = hover;
  entry.link = true;
  // hover starts false, so the control draws in the system text colour until the mouse enters; no
  // repaint is asked for here.
  entry.hover = false;
}

void SetLinkHover(HWND control, bool hover) {
  ColourEntry* entry = Find(control);
  // Unknown or non-link controls, and an unchanged state, return at once, so repeated WM_MOUSEMOVE
  // messages cause no repaints.
  if (!entry || !entry->link || entry->hover == hover) return;
  entry->hover = hover;
  // A transparent control leaves its old text behind unless the parent repaints under it.
  HWND parent = GetParent(control);
  RECT area;
  if (parent && GetWindowRect(control, &area)) {
    // A RECT is two POINTs, so both corners are mapped from screen to parent client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(parent, &area, TRUE);
  }
  InvalidateRect(control, nullptr, TRUE);
}

void ClearControlColours(HWND control) {
  for (size_t i = 0; i < g_entries.size(); ++i)
    if (g_entries[i].control == control) {
      // Only the first match is erased; FindOrAdd never adds a second entry for one handle.
      g_entries.erase(g_entries.begin() + static_cast<ptrdiff_t>(i));
      return;
    }
}

bool AnswerColourRequest(HWND control, HDC dc, HBRUSH& brush) {
  const ColourEntry* entry = Find(control);
  if (!entry) return false;
  if (entry->link) {
    SetTextColor(dc, entry->hover ? entry->text : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // NULL_BRUSH paints nothing, so the parent's background shows through.
    brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return true;
  }
  SetTextColor(dc, entry->text);
  SetBkColor(dc, entry->background);
  SetBkMode(dc, OPAQUE);
  brush = SolidBrush(entry->background);
  // False when the brush could not be made, so the caller falls back to the default handling.
  return brush != nullptr;
}

void ForgetDestroyedControls() {
  // Walks backwards so that erasing an entry never shifts one not yet visited; with three entries,
  // i runs 2, 1, 0.
  for (size_t i = g_entries.size(); i-- > 0;)
    if (!IsWindow(g_entries[i].control))
      g_entries.erase(g_entries.begin() + static_cast<ptrdiff_t>(i));
}
