#include "platform/admin.h"

#include <windows.h>

#include "platform/run_state.h"
#include "platform/test_seams.h"

bool IsAdministrator() {
  if (SeamDeniesAdministrator()) return false;
  // Full rights on the service control manager are granted to administrators only.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, 0xF000F);
  if (!manager) return false;
  CloseServiceHandle(manager);
  return true;
}

bool LogOnAdministrator(const std::string& user, const std::string& domain,
                        const std::string& password) {
  HANDLE token = nullptr;
  if (SeamRejectsPassword(password) ||
      !LogonUserA(user.c_str(), domain.empty() ? "." : domain.c_str(), password.c_str(),
                  LOGON32_LOGON_INTERACTIVE, LOGON32_PROVIDER_DEFAULT, &token))
    return false;
  KernelHandle logged(token);
  // From now on the thread's own file and folder work runs with the administrator's rights. A
  // failed impersonation shows when the operation that needed the rights fails again.
  ImpersonateLoggedOnUser(logged.Get());
  g_run.loginToken = std::move(logged);
  g_run.adminLogin = true;
  return true;
}

void EndAdministratorLogin() {
  if (!g_run.loginToken.Valid()) return;
  RevertToSelf();
  g_run.loginToken.Close();
}
