#include "ui/login_window.h"

void RunAdministratorLogin() {
  // The login window is not built yet: no token is obtained, so the caller's second attempt
  // fails as the first did.
}
