/*
 * Shows a small window with a drop-down of the language list's entries and an OK button, then runs
 * its own event loop until the user confirms a selection or the window is closed or destroyed. The
 * picked position is turned back into a file name from the same list, so the items and that lookup
 * must keep one order.
 */
#include "wizard/language_chooser.h"

#include <windows.h>

#include "core/language_list.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/window.h"

namespace {
HWND OpenChooser(std::string_view list) {
  WindowOptions options;
  options.number = kLanguageWindowNumber;
  // Before any language is chosen, the chooser has only the product's own name to show.
  options.caption = " Kestravon";
  options.clientWidth = 140;
  options.clientHeight = 55;
  options.frame = WindowFrame::kCaptionOnly;
  options.place = WindowPlace::kScreenCentre;
  HWND chooser = CreateTopWindow(options);
  if (!chooser) return nullptr;
  HWND choices = CreateControl(chooser, kLanguageList, ControlKind::kDropDownList, 5, 5, 130, 200, "");
  if (!choices ||
      !CreateControl(chooser, kLanguageOk, ControlKind::kPushButton, 40, 32, 60, 18, "OK")) {
    DestroyWindow(chooser);
    return nullptr;
  }
  for (const std::string& item : LanguageChooserItems(list)) AddChoice(choices, item);
  // The first entry starts selected, so a plain OK picks it.
  SelectChoice(choices, 0);
  return chooser;
}
}  // namespace

std::string ShowLanguageChooser(std::string_view list) {
  HWND chooser = OpenChooser(list);
  if (!chooser) return {};
  ShowWindow(chooser, SW_SHOW);
  std::string file;
  for (;;) {
    const UiEvent event = WaitEvent();
    if (event.type == EventType::kNone) break;
    // Events of other windows are skipped while the chooser waits.
    if (event.window != chooser) continue;
    if (event.type == EventType::kClose || event.type == EventType::kDestroyed) break;
    if (event.type != EventType::kClick || event.control != kLanguageOk) continue;
    // OK without a selection does nothing.
    const int position = SelectedChoice(FindControl(chooser, kLanguageList));
    if (position < 0) continue;
    file = LanguageChooserFile(list, position);
    break;
  }
  // After kDestroyed the window is already gone; its pending events are dropped either way.
  if (IsWindow(chooser)) DestroyWindow(chooser);
  DiscardEvents(chooser);
  return file;
}
