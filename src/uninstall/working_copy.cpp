#include "uninstall/working_copy.h"

#include <windows.h>

#include <cstdint>

#include "core/uninstall_exit_codes.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/system_info.h"

namespace {

HANDLE HandleFromNumber(uint32_t number) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
}

uint32_t NumberOf(HANDLE handle) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

// The starter ends right after it has the exit code; this bounds the wait should it hang.
constexpr DWORD kStarterEndWaitMs = 60000;

}  // namespace

bool RunWorkingCopy(const std::string& starterPath, bool quiet, int& exitCode) {
  std::string temp = SystemTempFolder();
  std::string guid = NewGuidText();
  if (temp.empty() || guid.empty()) return false;
  // Neither process keeps the program directory as its current folder, which would keep it.
  SetCurrentDirectoryA(temp.c_str());
  std::string copy = temp + "kvuninstall" + guid + ".exe";
  if (!CopyFileA(starterPath.c_str(), copy.c_str(), TRUE)) return false;

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  // The copy inherits this handle and holds it until it ends; then the system deletes the file.
  // The program loader opens the file sharing deletion, so the copy can still be started.
  FileHandle deleteOnClose(CreateFileA(copy.c_str(), GENERIC_READ | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited,
                                       OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!deleteOnClose.Valid()) {
    DeleteFileA(copy.c_str());
    return false;
  }
  KernelHandle resultRead, resultWrite;
  if (!CreatePipe(resultRead.Receive(), resultWrite.Receive(), &inherited, 0)) return false;
  SetHandleInformation(resultRead.Get(), HANDLE_FLAG_INHERIT, 0);
  KernelHandle self;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                       self.Receive(), SYNCHRONIZE, TRUE, 0))
    return false;

  std::string commandLine = '"' + copy + "\" " +
                            UninstallCopyArguments(quiet, starterPath, NumberOf(self.Get()),
                                                   NumberOf(resultWrite.Get()));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      temp.c_str(), &startup, &process))
    return false;  // the handle closes with deleteOnClose: the copy goes
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Only the copy holds them from now on: its end breaks the pipe and deletes its file.
  deleteOnClose.Close();
  resultWrite.Close();

  DWORD code = 0, got = 0;
  if (ReadFile(resultRead.Get(), &code, sizeof code, &got, nullptr) && got == sizeof code)
    exitCode = static_cast<int>(code);
  else
    exitCode = kUninstallIncomplete;  // the copy ended without an answer
  return true;
}

void ReportToStarter(const UninstallCommandLine& commandLine, int exitCode) {
  if (commandLine.result == 0) return;
  HANDLE pipe = HandleFromNumber(commandLine.result);
  DWORD code = static_cast<DWORD>(exitCode), put = 0;
  WriteFile(pipe, &code, sizeof code, &put, nullptr);
  CloseHandle(pipe);
}

bool RemoveStarter(const UninstallCommandLine& commandLine, const std::string& programDir) {
  if (commandLine.parent == 0) return false;
  HANDLE starter = HandleFromNumber(commandLine.parent);
  bool ended = WaitForSingleObject(starter, kStarterEndWaitMs) == WAIT_OBJECT_0;
  CloseHandle(starter);
  if (!ended) return false;
  std::string file = commandLine.from;
  DWORD attributes = GetFileAttributesA(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  bool removed = DeleteFileA(file.c_str()) || !FileExists(file);
  if (removed && !programDir.empty()) RemoveDirectoryA(programDir.c_str());
  return removed;
}
