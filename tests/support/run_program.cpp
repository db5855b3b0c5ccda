#include "run_program.h"

#include <windows.h>

#include "test_paths.h"

namespace {
// The current environment block with the given variables replaced or added.
std::string BuildEnvironment(const EnvironmentChanges& changes) {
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
  for (const auto& [name, value] : changes) block += name + "=" + value + '\0';
  block += '\0';
  return block;
}

void DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + name;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteTree(path + "\\");
      RemoveDirectoryA(path.c_str());
    } else {
      DeleteFileA(path.c_str());
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}
}  // namespace

int RunAndWait(const std::string& commandLine, const EnvironmentChanges& environment,
               unsigned timeoutMs) {
  std::string command = commandLine;
  std::string block = environment.empty() ? std::string() : BuildEnvironment(environment);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                      block.empty() ? nullptr : block.data(), nullptr, &startup, &process))
    return -1;
  CloseHandle(process.hThread);
  DWORD waited = WaitForSingleObject(process.hProcess, timeoutMs);
  DWORD code = static_cast<DWORD>(-1);
  if (waited == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  else TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

std::string MakeTestFolder(const std::string& name) {
  std::string root = BuildDir() + "test-output\\";
  CreateDirectoryA(root.c_str(), nullptr);
  std::string folder = root + name + "\\";
  DeleteTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}
