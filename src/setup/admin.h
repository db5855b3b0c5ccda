#pragma once
// Administrator check and login: a file or folder operation that fails without administrator
// rights is tried once more after the user has logged on as an administrator.

// True when the process may open the service control manager with full rights.
bool IsAdministrator();

// Shows the login window until the user logs on or closes it; a successful logon impersonates
// the administrator until EndAdministratorLogin.
void RunAdministratorLogin();

// Ends the impersonation and closes the login token, when there is one.
void EndAdministratorLogin();

// Runs `operation`; when it fails and the process is not an administrator, runs the login and
// tries once more.
template <class Operation>
bool WithAdministratorRetry(Operation operation) {
  if (operation()) return true;
  if (IsAdministrator()) return false;
  RunAdministratorLogin();
  return operation();
}
