// A small program that tests put into products where the installer starts a program of the
// product: it acts by the role in its command line or in KV_HELPER_ROLE (helper_roles.h).
#include <windows.h>

#include "helper_roles.h"

int main() {
  std::string role = CommandLineRole(GetCommandLineA());
  if (role.empty()) {
    char value[512];
    DWORD n = GetEnvironmentVariableA("KV_HELPER_ROLE", value, sizeof value);
    if (n > 0 && n < sizeof value) role.assign(value, n);
  }
  if (role.empty()) return 98;  // started without a role: a clear failure for the test
  RunHelperRole(role);
}
