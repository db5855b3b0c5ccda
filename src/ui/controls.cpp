/*
 * Creates child controls of the wizard's window layer from a ControlKind, a control number and
 * unscaled coordinates, and wraps the Win32 messages that read and change them. CreateControl
 * picks class and styles through StyleOf, scales the rectangle with ScaledRect, gives every
 * control the default GUI font, and then finishes the kinds that need more: a 0–100 progress
 * range, unlimited wrapped rich text, or a subclassed link. A link keeps its previous window
 * procedure in a window property so LinkProc can pass messages on and restore it at destruction.
 * Link colours and hover state live in ui/colours.
 */
#include "ui/controls.h"

#include <commctrl.h>
#include <richedit.h>

#include "platform/system_library.h"
#include "ui/colours.h"
#include "ui/dpi.h"
#include "ui/fonts.h"
#include "ui/window.h"

// Defined in ui/window.cpp: a container of the layer's own class.
HWND CreatePanelWindow(HWND parent, int number, DWORD style, DWORD exStyle, int x, int y, int width,
                       int height);

namespace {
// Property name under which a link's previous window procedure is stored; set in CreateControl and
// removed at WM_NCDESTROY.
const char kLinkOldProc[] = "KvLinkProc";

// Class name, window styles and extended styles handed to CreateWindowExA.
struct KindStyle {
  const char* className;
  DWORD style;
  DWORD exStyle;
};

// The newer rich-edit control when the system has it, else the older one; the library stays
// loaded for the life of the process since viewers may exist until the end.
const char* RichEditClass() {
  // Cached across calls; tried makes the loading happen once even when both libraries fail, so
  // later rich-text requests fail at once.
  static const char* name = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // msftedit.dll registers the RICHEDIT50W class and riched20.dll registers RICHEDIT_CLASSA;
    // neither module is freed.
    if (LoadSystemLibrary("msftedit.dll"))
      name = "RICHEDIT50W";
    else if (LoadSystemLibrary("riched20.dll"))
      name = RICHEDIT_CLASSA;
  }
  return name;
}

// Fills out for each kind made with CreateWindowExA; false for panels, which CreatePanelWindow
// makes, and for rich text when neither library loads.
bool StyleOf(ControlKind kind, KindStyle& out) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    // No prefix characters: an "&" in a product's title is shown as it is.
    case ControlKind::kText: out = {"STATIC", child | SS_LEFT | SS_NOPREFIX, 0}; return true;
    case ControlKind::kCentredText:
      out = {"STATIC", child | SS_CENTER | SS_NOPREFIX, 0};
      return true;
    case ControlKind::kRightText: out = {"STATIC", child | SS_RIGHT | SS_NOPREFIX, 0}; return true;
    case ControlKind::kValueText:
      // A value stays on one line and is cut with an ellipsis when it is wider than the control.
      out = {"STATIC", child | SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX, 0};
      return true;
    case ControlKind::kGroupFrame: out = {"BUTTON", child | BS_GROUPBOX, 0}; return true;
    case ControlKind::kFrame: out = {"STATIC", child | SS_ETCHEDFRAME, 0}; return true;
    case ControlKind::kSeparator: out = {"STATIC", child | SS_ETCHEDHORZ, 0}; return true;
    case ControlKind::kPushButton:
      out = {"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
      return true;
    case ControlKind::kCheckBox:
      out = {"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
      return true;
    case ControlKind::kOptionButton:
      out = {"BUTTON", child | WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
      return true;
    case ControlKind::kEdit:
      // ES_AUTOHSCROLL lets text longer than the field scroll instead of stopping input at its
      // edge.
      out = {"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
      return true;
    case ControlKind::kPasswordEdit:
      out = {"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
      return true;
    case ControlKind::kListBox:
      // LBS_NOINTEGRALHEIGHT keeps the exact scaled height instead of rounding down to whole
      // lines; LBS_NOTIFY sends selection notifications to the parent.
      out = {"LISTBOX", child | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, WS_EX_CLIENTEDGE};
      return true;
    case ControlKind::kProgressBar: out = {PROGRESS_CLASSA, child, 0}; return true;
    case ControlKind::kImage: out = {"STATIC", child | SS_BITMAP, 0}; return true;
    case ControlKind::kRichText: {
      const char* name = RichEditClass();
      if (!name) return false;
      // A read-only, multi-line viewer with both scroll bars.
      out = {name,
             child | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                 ES_AUTOVSCROLL,
             WS_EX_CLIENTEDGE};
      return true;
    }
    case ControlKind::kTreeView:
      out = {WC_TREEVIEWA,
             child | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                 TVS_SHOWSELALWAYS,
             WS_EX_CLIENTEDGE};
      return true;
    case ControlKind::kLink:
      // Without SS_NOTIFY a static control lets mouse input pass through it, and LinkProc would
      // see no WM_MOUSEMOVE; WS_EX_TRANSPARENT has it painted after its siblings.
      out = {"STATIC", child | SS_LEFT | SS_NOTIFY | SS_NOPREFIX, WS_EX_TRANSPARENT};
      return true;
    case ControlKind::kDropDownList:
      out = {"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
      return true;
    case ControlKind::kPanel:
    case ControlKind::kSunkenPanel:
      // Panels break out to the false below; CreateControl builds them before it asks StyleOf.
      break;
  }
  return false;
}

// A link label shows the hand cursor and tells the colour table while the mouse is over it.
LRESULT CALLBACK LinkProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read on every message; null when the property is missing, and the message then goes to
  // DefWindowProcA.
  auto old = reinterpret_cast<WNDPROC>(GetPropA(control, kLinkOldProc));
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, IDC_HAND));
      // Returning TRUE keeps the default handling from setting the arrow cursor again.
      return TRUE;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, control, 0};
      // A TME_LEAVE request ends once its WM_MOUSELEAVE arrives, so it is renewed on every move.
      TrackMouseEvent(&track);
      SetLinkHover(control, true);
      break;
    }
    case WM_MOUSELEAVE:
      SetLinkHover(control, false);
      break;
    case WM_NCDESTROY:
      RemovePropA(control, kLinkOldProc);
      // The previous procedure is put back before the last message is passed on, so nothing
      // reaches LinkProc after its property is gone.
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      break;
  }
  // Mouse messages also reach the previous procedure, so the static control keeps its own
  // behaviour; only WM_SETCURSOR returns early.
  return old ? CallWindowProcA(old, control, message, wParam, lParam)
             : DefWindowProcA(control, message, wParam, lParam);
}

// The number to match and the first child found, passed to MatchNumber through the LPARAM.
struct FindRequest {
  int number;
  HWND found;
};

BOOL CALLBACK MatchNumber(HWND child, LPARAM data) {
  auto* request = reinterpret_cast<FindRequest*>(data);
  if (GetDlgCtrlID(child) == request->number) {
    request->found = child;
    // FALSE stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Null when the parent is null, the kind has no style, or creation fails; extraStyle is ORed into
// the kind's styles.
HWND CreateControl(HWND parent, int number, ControlKind kind, int x, int y, int width, int height,
                   const std::string& text, DWORD extraStyle) {
  if (!parent) return nullptr;
  // RECT holds edges, not sizes, so width and height are recomputed as right - left and bottom -
  // top.
  const RECT r = ScaledRect(x, y, width, height);
  HWND control = nullptr;
  if (kind == ControlKind::kPanel || kind == ControlKind::kSunkenPanel) {
    control = CreatePanelWindow(parent, number, WS_CHILD | WS_VISIBLE | extraStyle,
                                kind == ControlKind::kSunkenPanel ? WS_EX_STATICEDGE : 0, r.left,
                                r.top, r.right - r.left, r.bottom - r.top);
  } else {
    KindStyle style;
    if (!StyleOf(kind, style)) return nullptr;
    // The control number travels in the HMENU argument, which is how a child window gets the ID
    // that GetDlgItem and FindControl look for.
    control = CreateWindowExA(style.exStyle, style.className, text.c_str(),
                              style.style | extraStyle, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)),
                              GetModuleHandleA(nullptr), nullptr);
  }
  if (!control) return nullptr;
  // Every control, panels included, gets DefaultGuiFont.
  SetControlFont(control, DefaultGuiFont());

  switch (kind) {
    case ControlKind::kProgressBar:
      // Positions run from 0 to 100.
      SendMessageA(control, PBM_SETRANGE32, 0, 100);
      break;
    case ControlKind::kRichText:
      // No length limit, and lines wrapped at the control's width (target-device width zero).
      SendMessageA(control, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
      SendMessageA(control, EM_SETTARGETDEVICE, 0, 0);
      break;
    case ControlKind::kLink: {
      // The previous procedure goes in a property of this control, not a global, so each link
      // keeps its own.
      LONG_PTR old = SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc));
      SetPropA(control, kLinkOldProc, reinterpret_cast<HANDLE>(old));
      // COLOR_HOTLIGHT is the system's hyperlink colour; the link shows it only while hovered.
      SetLinkColours(control, GetSysColor(COLOR_HOTLIGHT));
      break;
    }
    default:
      break;
  }
  return control;
}

HWND FindControl(HWND window, int number) {
  if (!window) return nullptr;
  // GetDlgItem finds direct children only; the enumeration also searches deeper descendants, such
  // as controls inside panels, and returns the first match in enumeration order.
  if (HWND direct = GetDlgItem(window, number)) return direct;
  FindRequest request{number, nullptr};
  EnumChildWindows(window, MatchNumber, reinterpret_cast<LPARAM>(&request));
  return request.found;
}

void SetControlText(HWND control, const std::string& text) {
  if (control) SetWindowTextA(control, text.c_str());
}

std::string ControlText(HWND control) {
  if (!control) return {};
  int length = GetWindowTextLengthA(control);
  // Zero length or failure returns empty without a second call.
  if (length <= 0) return {};
  // One extra byte for the terminator that GetWindowTextA writes; the length may be an
  // overestimate, so the string is cut to what was copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(control, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

void ShowControl(HWND control, bool show) {
  if (control) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void EnableControl(HWND control, bool enable) {
  if (control) EnableWindow(control, enable ? TRUE : FALSE);
}

bool IsControlChecked(HWND control) {
  // A null control and BST_INDETERMINATE both count as unchecked.
  return control && SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetControlChecked(HWND control, bool checked) {
  if (control) SendMessageA(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Same as SetLinkColours, so it also resets the hover state to false.
void SetLinkColour(HWND control, COLORREF colour) { SetLinkColours(control, colour); }

void AddChoice(HWND list, const std::string& text) {
  if (list) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SelectChoice(HWND list, int position) {
  // Position -1 clears the selection, as CB_SETCURSEL defines.
  if (list) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

int SelectedChoice(HWND list) {
  // -1 both for a null list and for no selection (CB_ERR).
  return list ? static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0)) : -1;
}

HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const std::string& label, LPARAM number) {
  TVINSERTSTRUCTA insert{};
  // A null parent inserts at the root; new items always go last.
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  // The tree view copies the text during insertion, so the label needs to live only for this call.
  insert.item.pszText = const_cast<char*>(label.c_str());
  // lParam carries the caller's number, which SelectedTreeItem reads back.
  insert.item.lParam = number;
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void SelectTreeItem(HWND tree, HTREEITEM item) {
  // TVGN_CARET makes the item the selected one.
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

LPARAM SelectedTreeItem(HWND tree) {
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  // -1 when nothing is selected or the read fails, so item numbers of -1 cannot be told apart from
  // no selection.
  if (!item) return -1;
  TVITEMA data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  return SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data)) ? data.lParam : -1;
}
