/*
 * Parses the role out of a command line and carries it out; every branch of RunHelperRole ends the
 * process through ExitProcess, so it never returns to the caller.
 */
#include "helper_roles.h"

#include <windows.h>

#include <cstdlib>

namespace {
// Text that is not a number gives 0, so "sleep:x" does not sleep and "exit:" ends with code 0.
unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }
}  // namespace

std::string CommandLineRole(const std::string& line) {
  const std::string flag = "--kv-helper=";
  size_t at = line.find(flag);
  if (at == std::string::npos) return {};
  size_t begin = at + flag.size();
  // The role ends at the first blank, tab or quote, so "--kv-helper=exit:3 more" gives "exit:3".
  size_t end = line.find_first_of(" \t\"", begin);
  return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void RunHelperRole(const std::string& role) {
  if (role.rfind("exit:", 0) == 0) ExitProcess(static_cast<UINT>(Number(role.substr(5))));
  if (role.rfind("sleep:", 0) == 0) {
    Sleep(Number(role.substr(6)));
    ExitProcess(0);
  }
  if (role.rfind("mutex:", 0) == 0) {
    std::string rest = role.substr(6);
    // rfind takes the last colon, so the mutex name may itself hold colons; with no colon the
    // whole rest is the name and the mutex is held ten seconds.
    size_t colon = rest.rfind(':');
    HANDLE mutex = CreateMutexA(nullptr, TRUE, rest.substr(0, colon).c_str());
    Sleep(colon == std::string::npos ? 10000 : Number(rest.substr(colon + 1)));
    if (mutex) CloseHandle(mutex);
    ExitProcess(0);
  }
  if (role == "record" || role.rfind("record:", 0) == 0) {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string text = std::string(GetCommandLineA()) + "\n" + folder + "\n";
    std::string path = "helper-record.txt";
    // Only the record:PATH form adds the InstallDir line; an unset variable adds an empty line.
    if (role != "record") {
      path = role.substr(7);
      char installDir[MAX_PATH] = {};
      GetEnvironmentVariableA("InstallDir", installDir, MAX_PATH);
      text += std::string(installDir) + "\n";
    }
    // CREATE_ALWAYS replaces an earlier record, so the file holds only this run's lines.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
      CloseHandle(file);
    }
    ExitProcess(0);
  }
  ExitProcess(99);  // unknown role: a clear failure for the test that asked for it
}
