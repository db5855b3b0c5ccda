/*
 * In test builds, each seam reads its environment variable anew on every call, so a test can
 * switch a seam between calls.
 */
#include "platform/test_seams.h"

#ifdef KV_TEST_SEAMS
#include <windows.h>

#include "platform/run_state.h"

namespace {
std::string Variable(const char* name) {
  char value[256];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  // A variable that is missing, empty or 256 characters or longer reads as empty, which leaves its
  // seam off.
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}
}  // namespace

bool SeamDeniesAdministrator() { return !Variable("KV_SEAM_NOT_ADMIN").empty(); }

bool SeamDeniesFolder(SeamFolder folder) {
  const std::string named = Variable("KV_SEAM_DENY_FOLDER");
  // Once a login token exists the folder seam stops refusing, so the retry after the administrator
  // login succeeds.
  return !g_run.loginToken.Valid() &&
         named == (folder == SeamFolder::kTemp ? "temp" : "program");
}

bool SeamRejectsPassword(const std::string& password) {
  const std::string rejected = Variable("KV_SEAM_REJECT_PASSWORD");
  return !rejected.empty() && password == rejected;
}
#endif
