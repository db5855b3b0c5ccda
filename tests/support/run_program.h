#pragma once
// Starts a program from a test, optionally with changed environment variables, and waits.
#include <string>
#include <utility>
#include <vector>

using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// Returns the exit code, or -1 when the program could not be started or did not end in time.
int RunAndWait(const std::string& commandLine, const EnvironmentChanges& environment = {},
               unsigned timeoutMs = 120000);

// A fresh empty folder below the build tree's test area, ending in a backslash.
std::string MakeTestFolder(const std::string& name);
