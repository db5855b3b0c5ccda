/*
 * Builds the login window from a table of controls, then runs its own event loop until a logon
 * succeeds, the window closes or the thread quits; the administrator retry helper reaches it
 * through RunAdministratorLogin with the interface texts.
 */
#include "ui/login_window.h"

#include <windows.h>

#include "core/interface_texts.h"
#include "ui/controls.h"
#include "ui/events.h"
#include "ui/fonts.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

struct LoginControl {
  int number;
  ControlKind kind;
  int x, y, width, height;
  // A pointer to a LoginTexts member, read as texts.*text when the control is made.
  std::string LoginTexts::*text;  // null: no text
};

// In the order they are created.
const LoginControl kControls[] = {
    {kLoginUserLabel, ControlKind::kRightText, 20, 27, 90, 15, &LoginTexts::user},
    {kLoginUserField, ControlKind::kEdit, 115, 25, 120, 20, nullptr},
    {kLoginPasswordLabel, ControlKind::kRightText, 20, 62, 90, 15, &LoginTexts::password},
    {kLoginPasswordField, ControlKind::kPasswordEdit, 115, 60, 120, 20, nullptr},
    {kLoginButton, ControlKind::kPushButton, 90, 104, 80, 22, &LoginTexts::login},
    {kLoginFrame, ControlKind::kFrame, 10, 10, 240, 85, nullptr},
};

HWND OpenLoginWindow(const LoginTexts& texts) {
  WindowOptions options;
  options.number = kLoginWindowNumber;
  options.caption = " " + texts.window;
  options.clientWidth = 260;
  options.clientHeight = 135;
  options.frame = WindowFrame::kSystemMenu;
  options.place = WindowPlace::kScreenCentre;
  HWND window = CreateTopWindow(options);
  if (!window) return nullptr;
  for (const LoginControl& c : kControls) {
    if (!CreateControl(window, c.number, c.kind, c.x, c.y, c.width, c.height,
                       c.text ? texts.*c.text : std::string())) {
      DestroyWindow(window);
      return nullptr;
    }
  }
  // Only the button gets the bold font; the other controls keep the default GUI font they were
  // created with.
  SetControlFont(FindControl(window, kLoginButton), PointFont("System", 10, true));
  ShowWindow(window, SW_SHOW);
  SetFocus(FindControl(window, kLoginUserField));
  return window;
}

}  // namespace

bool ShowLoginWindow(const LoginTexts& texts) {
  HWND window = OpenLoginWindow(texts);
  if (!window) return false;
  bool loggedOn = false;
  for (;;) {
    const UiEvent event = WaitEvent();
    if (event.type == EventType::kNone) break;
    // Events of other windows are taken from the queue here and not acted on.
    if (event.window != window) continue;  // other windows wait until the login ends
    if (event.type == EventType::kClose || event.type == EventType::kDestroyed) break;
    if (event.type != EventType::kClick || event.control != kLoginButton) continue;
    HWND user = FindControl(window, kLoginUserField);
    HWND password = FindControl(window, kLoginPasswordField);
    if (LogOnAdministrator(ControlText(user), ".", ControlText(password))) {
      loggedOn = true;
      break;
    }
    // After a failed logon both fields are emptied and the loop waits for the next click.
    ShowMessage(texts.errorTitle, texts.errorMessage, kMessageStop);
    SetControlText(user, "");
    SetControlText(password, "");
  }
  if (IsWindow(window)) DestroyWindow(window);
  // Removes the kDestroyed event and any other events the window left queued, so no later loop
  // sees them.
  DiscardEvents(window);
  return loggedOn;
}

void RunAdministratorLogin() {
  // The six texts fill LoginTexts in field order: title, two labels, button, error title and error
  // message. The logon result is not used here.
  ShowLoginWindow({Text("LoginAdmin", "Window"), Text("LoginAdmin", "User"),
                   Text("LoginAdmin", "Password"), Text("Buttons", "Login"),
                   Text("Requester", "RQ7_Titel"), Text("Requester", "RQ7_Msg")});
}
