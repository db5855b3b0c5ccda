#pragma once
// Controls created with fixed numbers: the number is the control identifier, so the installer
// and test programs address a control by its number (GetDlgItem, or FindControl for controls
// inside panels). Positions are pixels of the 96-DPI layout in the parent's client area; the
// layer scales them for the screen (ui/dpi.h).
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

enum class ControlKind : uint8_t {
  kPanel,          // container without border; hiding it hides its controls
  kSunkenPanel,    // container with the thin static-edge frame
  kText,           // static text, left-aligned, wraps long lines
  kCentredText,
  kRightText,
  kValueText,      // read-only single-line value, left-aligned, cut off with an ellipsis
  kGroupFrame,     // frame with a caption
  kFrame,          // etched frame without caption
  kSeparator,      // etched horizontal line
  kPushButton,
  kCheckBox,       // automatic two-state
  kOptionButton,   // automatic radio button; give the first of a group WS_GROUP
  kEdit,           // single-line, sunken, scrolls horizontally
  kPasswordEdit,   // the same, showing masked characters
  kListBox,
  kProgressBar,    // range 0 to 100 at creation
  kImage,          // bitmap or icon (ui/images.h)
  kRichText,       // read-only rich-edit viewer, wrapped to its width, no length limit
  kTreeView,       // lines, expand buttons, lines at the root, sunken
  kDropDownList,   // a list that drops down, not editable; the height is the dropped height
  kLink,           // one-line label, transparent, hand cursor, link colour while hovered
};

// Creates a visible control with the system's default GUI font. `extraStyle` is added to the
// kind's own style. Returns null when the control cannot be created.
HWND CreateControl(HWND parent, int number, ControlKind kind, int x, int y, int width, int height,
                   const std::string& text, DWORD extraStyle = 0);

// The control with this number anywhere inside `window` (also inside panels), or null.
HWND FindControl(HWND window, int number);

// Text as 8-bit ANSI.
void SetControlText(HWND control, const std::string& text);
std::string ControlText(HWND control);

void ShowControl(HWND control, bool show);
void EnableControl(HWND control, bool enable);
bool IsControlChecked(HWND control);
void SetControlChecked(HWND control, bool checked);

// Link colour of a kLink control while the mouse is over it.
void SetLinkColour(HWND control, COLORREF colour);

// The items of a kDropDownList: added at the end; the selected position, -1 for none.
void AddChoice(HWND list, const std::string& text);
void SelectChoice(HWND list, int position);
int SelectedChoice(HWND list);

// The items of a kTreeView. An item is added at the end of `parent`'s children (null: at the
// root) and carries a number of the caller's. Selecting null clears the selection.
HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const std::string& label, LPARAM number);
void SelectTreeItem(HWND tree, HTREEITEM item);
// The number of the selected item; -1 when none is selected.
LPARAM SelectedTreeItem(HWND tree);
