#pragma once
// Ways for the tests to reach what Wine never does: its user is an administrator, folders can
// always be made, and every logon succeeds. Only the test build of the stub (KV_TEST_SEAMS)
// has them, driven by environment variables; in the release build each seam is a constant
// false, and the compiler drops it with its names.
#include <string>

enum class SeamFolder { kTemp, kProgram };

#ifdef KV_TEST_SEAMS
// KV_SEAM_NOT_ADMIN is set.
bool SeamDeniesAdministrator();
// KV_SEAM_DENY_FOLDER names this folder ("temp" or "program") and no administrator is logged on.
bool SeamDeniesFolder(SeamFolder folder);
// The password is the one KV_SEAM_REJECT_PASSWORD names.
bool SeamRejectsPassword(const std::string& password);
#else
constexpr bool SeamDeniesAdministrator() { return false; }
constexpr bool SeamDeniesFolder(SeamFolder) { return false; }
inline bool SeamRejectsPassword(const std::string&) { return false; }
#endif
