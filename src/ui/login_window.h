#pragma once
// The administrator login: a file or folder operation that fails without administrator rights
// is tried once more after the user has logged on as an administrator.
#include "platform/admin.h"

// Shows the login window until the user logs on or closes it; a successful logon impersonates
// the administrator until EndAdministratorLogin.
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
