#pragma once
// The administrator login: a file or folder operation that fails without administrator rights
// is tried once more after the user has logged on as an administrator.
#include <string>

#include "platform/admin.h"

// Numbers of the login window and its controls.
enum : int {
  kLoginWindowNumber = 5,
  kLoginUserLabel = 81,
  kLoginUserField = 82,
  kLoginPasswordLabel = 83,
  kLoginPasswordField = 84,
  kLoginButton = 85,
  kLoginFrame = 86,
};

struct LoginTexts {
  std::string window, user, password, login;  // window title, labels, button
  std::string errorTitle, errorMessage;        // the box of a failed logon
};

// Shows the login window until the user logs on (true; the administrator is impersonated until
// EndAdministratorLogin) or closes it (false). A failed logon says so and empties both fields;
// the user may try again as often as needed.
bool ShowLoginWindow(const LoginTexts& texts);

// The login window with the interface texts (LoginAdmin, Buttons/Login, Requester/RQ7).
void RunAdministratorLogin();

// Runs `operation`; when it fails and the process is not an administrator, runs the login and
// tries once more.
template <class Operation>
bool WithAdministratorRetry(Operation operation) {
  if (operation()) return true;
  if (IsAdministrator()) return false;
  RunAdministratorLogin();
  return operation();
}
