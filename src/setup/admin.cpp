#include "setup/admin.h"

#include <windows.h>

#include "setup/run_state.h"

bool IsAdministrator() {
  // Full rights on the service control manager are granted to administrators only.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, 0xF000F);
  if (!manager) return false;
  CloseServiceHandle(manager);
  return true;
}

void RunAdministratorLogin() {
  // The login window is built with the wizard's window layer; until it exists no token is
  // obtained, so the caller's second attempt fails as the first did.
}

void EndAdministratorLogin() {
  if (!g_run.loginToken) return;
  RevertToSelf();
  CloseHandle(g_run.loginToken);
  g_run.loginToken = nullptr;
}
