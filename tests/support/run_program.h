#pragma once
// Starts a program from a test, optionally with changed environment variables, and waits.
#include <string>
#include <utility>
#include <vector>

using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// Returns the exit code, or -1 when the program could not be started or did not end in time.
int RunAndWait(const std::string& commandLine, const EnvironmentChanges& environment = {},
               unsigned timeoutMs = 120000);

// RunAndWait for a console program whose output and errors go to the file `outputFile`.
int RunWithOutputTo(const std::string& commandLine, const std::string& outputFile,
                    unsigned timeoutMs = 120000);

// The environment block (NAME=value strings, each ended by a zero, then a final zero) of this
// process with the given variables replaced or added.
std::string EnvironmentBlock(const EnvironmentChanges& changes);

// A fresh empty folder below the build tree's test area, ending in a backslash. Unlike a
// TempFolder it keeps its content after the test, for people to look at.
std::string MakeTestFolder(const std::string& name);
