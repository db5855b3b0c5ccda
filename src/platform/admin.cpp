#include "platform/admin.h"

#include <windows.h>

#include "platform/run_state.h"

bool IsAdministrator() {
  // Full rights on the service control manager are granted to administrators only.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, 0xF000F);
  if (!manager) return false;
  CloseServiceHandle(manager);
  return true;
}

void EndAdministratorLogin() {
  if (!g_run.loginToken.Valid()) return;
  RevertToSelf();
  g_run.loginToken.Close();
}
