#pragma once
// What a helper process does, by role:
//   exit:N            ends at once with exit code N
//   sleep:MS          sleeps MS milliseconds, ends with 0
//   mutex:NAME:MS     creates and holds the mutex NAME for MS milliseconds
//   record            writes its command line and current folder, one per line, to
//                     "helper-record.txt" in its current folder, ends with 0
//   record:PATH       the same into the file PATH (no blanks), then the variable InstallDir
// Test programs act as helpers when their command line holds "--kv-helper=ROLE"; kvhelper.exe,
// a small program that tests put into products, also takes its role from the environment
// variable KV_HELPER_ROLE, since an installer starts a product's program without arguments.
#include <string>

// The role named by "--kv-helper=ROLE" in the command line; empty when there is none.
std::string CommandLineRole(const std::string& commandLine);

// Carries out the role and ends the process (exit code 99 for an unknown role).
[[noreturn]] void RunHelperRole(const std::string& role);
