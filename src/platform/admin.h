#pragma once
// Administrator rights: the check, and the end of an administrator's impersonation. The login
// window that starts one is in ui/login_window.h.

// True when the process may open the service control manager with full rights.
bool IsAdministrator();

// Ends the impersonation and closes the login token of g_run, when there is one.
void EndAdministratorLogin();
