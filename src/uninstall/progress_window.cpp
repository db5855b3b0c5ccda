/*
 * Opens the uninstaller's window, moves a percentage bar on once per step while the removal runs,
 * and at the end shows the outcome and waits for OK, the close box or the window's end. The step
 * total and the count of steps done live in this file's state. g_uninstall.window is the link to
 * the rest of the run. Calls go in order: OpenProgressWindow resets the count, ShowProgress runs
 * once per step, and ShowOutcome comes last and clears g_uninstall.window. With /Q or without a
 * window, ShowProgress only counts and ShowOutcome does nothing.
 */
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "core/interface_texts.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/fonts.h"
#include "ui/window.h"
#include "uninstall/progress_window.h"
#include "uninstall/uninstall_state.h"

namespace {
// Never below 1, so the percentage division cannot divide by zero.
int g_steps = 1;
int g_done = 0;

HWND Control(int number) { return FindControl(g_uninstall.window, number); }
}  // namespace

void OpenProgressWindow(int steps) {
  // A count of 0 or less becomes 1, so a run with no steps shows 100 % at its first step.
  g_steps = steps > 0 ? steps : 1;
  g_done = 0;
  // The counters are reset before this return, so quiet runs still count steps without touching
  // any window.
  if (g_uninstall.quiet) return;
  WindowOptions options;
  options.number = kUninstallWindowNumber;
  options.caption = " " + Text("Uninstaller", "Titel");
  options.clientWidth = 380;
  options.clientHeight = 150;
  options.frame = WindowFrame::kSystemMenu;
  HWND window = CreateTopWindow(options);
  if (!window) return;
  CreateControl(window, kUninstallInfo, ControlKind::kText, 15, 12, 350, 16,
                Text("Uninstaller", "UninstInfo"));
  HWND product = CreateControl(window, kUninstallProduct, ControlKind::kValueText, 15, 32, 350,
                               18, g_uninstall.productName);
  SetControlFont(product, PointFont("MS Shell Dlg", 9, true));
  CreateControl(window, kUninstallStatus, ControlKind::kValueText, 15, 66, 350, 16, "");
  CreateControl(window, kUninstallProgress, ControlKind::kProgressBar, 15, 86, 350, 16, "");
  HWND ok = CreateControl(window, kUninstallOk, ControlKind::kPushButton, 150, 114, 80, 24,
                          Text("Uninstaller", "OK"));
  EnableControl(ok, false);
  // As main window it is the one that dialogs raised during the removal (login, messages) disable
  // while they are open.
  SetMainWindow(window);
  g_uninstall.window = window;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  FlushEvents();
}

void ShowProgress(const std::string& item) {
  ++g_done;
  if (!g_uninstall.window) return;
  SetControlText(Control(kUninstallStatus), item);
  // Example: 3 of 8 steps gives 3*100/8 = 37; more calls than counted steps stay at 100 instead of
  // passing it.
  int percent = g_done >= g_steps ? 100 : g_done * 100 / g_steps;
  SendMessageA(Control(kUninstallProgress), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  FlushEvents();
}

void ShowOutcome(bool success) {
  HWND window = g_uninstall.window;
  if (!window) return;
  // Forced to 100 because the counted steps need not all have run, for example when leftovers skip
  // the record and entries.
  SendMessageA(Control(kUninstallProgress), PBM_SETPOS, 100, 0);
  SetControlText(Control(kUninstallStatus),
                 Text("Uninstaller", success ? "Status" : "Error"));
  HWND ok = Control(kUninstallOk);
  SetControlText(ok, Text("Uninstaller", "Ready"));
  EnableControl(ok, true);
  SetFocus(ok);
  for (;;) {
    UiEvent event = WaitEvent();
    if (event.type == EventType::kNone) break;  // the thread was told to quit
    // Events of other windows stay unanswered here.
    if (event.window != window) continue;
    if (event.type == EventType::kDestroyed || event.type == EventType::kClose ||
        (event.type == EventType::kClick && event.control == kUninstallOk))
      break;
  }
  // After a kDestroyed event the handle is already gone, hence the check.
  if (IsWindow(window)) DestroyWindow(window);
  // Drops whatever is still queued for this handle so a later loop does not see it.
  DiscardEvents(window);
  g_uninstall.window = nullptr;
}
