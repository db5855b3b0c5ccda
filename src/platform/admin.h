#pragma once
// Administrator rights: the check, and the end of an administrator's impersonation. The login
// window that starts one is in ui/login_window.h.
#include <string>

// True when the process may open the service control manager with full rights.
bool IsAdministrator();

// Logs the user on (domain "." when empty) and impersonates them on this thread. True when the
// logon gave a token, which replaces an earlier login's in g_run; false when it failed.
bool LogOnAdministrator(const std::string& user, const std::string& domain,
                        const std::string& password);

// Ends the impersonation and closes the login token of g_run, when there is one.
void EndAdministratorLogin();
