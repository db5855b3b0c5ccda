/*
 * Starts programs with CreateProcessA and waits for them, optionally with a changed environment
 * block or with output and errors sent to a file; a failed start or a timeout gives -1.
 * EnvironmentBlock merges the changes into this process's variables, and MakeTestFolder gives each
 * test a freshly emptied folder below the build tree.
 */
#include "run_program.h"

#include <windows.h>

#include <cstring>

#include "test_paths.h"
#include "win32_helpers.h"

namespace {
// Starts the program with the environment block (the current one when empty) and the output
// handle (the current ones when null), waits, and kills it when the time runs out.
int Run(const std::string& commandLine, std::string environment, HANDLE output,
        unsigned timeoutMs) {
  std::string command = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION process{};
  // Handles are inherited only when output is given; for the file handle to reach the child it
  // must also have been created inheritable, as RunWithOutputTo does.
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, output != nullptr, 0,
                      environment.empty() ? nullptr : environment.data(), nullptr, &startup,
                      &process))
    return -1;
  CloseHandle(process.hThread);
  DWORD waited = WaitForSingleObject(process.hProcess, timeoutMs);
  DWORD code = static_cast<DWORD>(-1);
  // code starts as -1 cast to DWORD, so a timed-out program returns -1 and the exit code 1 of the
  // kill is never read.
  if (waited == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  else TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
}  // namespace

std::string EnvironmentBlock(const EnvironmentChanges& changes) {
  std::string block;
  char* current = GetEnvironmentStringsA();
  for (const char* p = current; *p; p += strlen(p) + 1) {
    std::string entry = p;
    bool replaced = false;
    for (const auto& [name, value] : changes)
      if (entry.size() > name.size() && entry[name.size()] == '=' &&
          _strnicmp(entry.c_str(), name.c_str(), name.size()) == 0)
        replaced = true;
    if (!replaced) block += entry + '\0';
  }
  FreeEnvironmentStringsA(current);
  // Changed variables are appended after the kept ones, not sorted in among them.
  for (const auto& [name, value] : changes) block += name + "=" + value + '\0';
  block += '\0';
  return block;
}

int RunAndWait(const std::string& commandLine, const EnvironmentChanges& environment,
               unsigned timeoutMs) {
  // No changes gives an empty block, which Run turns into a null pointer, so the child inherits
  // this environment unchanged.
  return Run(commandLine, environment.empty() ? std::string() : EnvironmentBlock(environment),
             nullptr, timeoutMs);
}

int RunWithOutputTo(const std::string& commandLine, const std::string& outputFile,
                    unsigned timeoutMs) {
  // Made inheritable so the child can write to it; FILE_SHARE_READ lets the test read the file
  // while it is still open.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return -1;
  int code = Run(commandLine, {}, output, timeoutMs);
  CloseHandle(output);
  return code;
}

std::string MakeTestFolder(const std::string& name) {
  // The 64-bit test prefix runs the same tests on the same build tree: a folder of its own.
  std::string root = BuildDir() + (RunsOnWow64() ? "test-output-win64\\" : "test-output\\");
  CreateDirectoryA(root.c_str(), nullptr);
  std::string folder = root + name + "\\";
  // Emptying first means a rerun never sees files left by an earlier run, and the folder is kept
  // after the test.
  DeleteFolderTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}
