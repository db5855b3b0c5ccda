#include "platform/programs.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "platform/handles.h"

namespace {

// What a program handle stands for. The handle value is the record's address; it is only ever
// dereferenced after it was found in the set, so a stale or made-up value is harmless.
struct ProgramRecord {
  KernelHandle process;  // none when the shell started something without handing out a process
  DWORD id;              // -1 when the shell started the process
};

// The open program handles. A lock guards them: the set is process-wide even though the
// installer itself uses it from one thread.
CriticalSection g_programsLock;
std::vector<ProgramRecord*> g_openPrograms;

bool IsRegisteredLocked(uintptr_t value) {
  const auto& open = g_openPrograms;
  return value != 0 && std::find(open.begin(), open.end(),
                                 reinterpret_cast<ProgramRecord*>(value)) != open.end();
}

// The process handle of an open program handle, or null. The handle is read under the lock;
// closing a handle while another thread still uses it is the caller's race, as with any handle.
HANDLE ProcessOf(ProgramHandle program) {
  ScopedLock lock(g_programsLock);
  return IsRegisteredLocked(program) ? reinterpret_cast<ProgramRecord*>(program)->process.Get()
                                     : nullptr;
}

ProgramHandle Register(HANDLE process, DWORD id) {
  auto* record = new ProgramRecord{KernelHandle(process), id};
  ScopedLock lock(g_programsLock);
  g_openPrograms.push_back(record);
  return reinterpret_cast<ProgramHandle>(record);
}

// The folder the shell starts a document in when none is given: the program's folder, up to and
// including its last backslash; none when the only backslash is the first character.
std::string ShellFolderOf(const std::string& program) {
  size_t slash = program.rfind('\\');
  if (slash == std::string::npos || slash == 0) return {};
  return program.substr(0, slash + 1);
}

}  // namespace

ProgramHandle StartProgram(const std::string& program, const std::string& parameters,
                           const std::string& workingFolder, bool wait) {
  // A path with blanks would be split by the command-line parser: quote it unless the caller did.
  std::string commandLine = (!program.empty() && program[0] == '"') ? program
                                                                    : '"' + program + '"';
  if (!parameters.empty()) commandLine += ' ' + parameters;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  HANDLE process;
  DWORD id;
  // CreateProcessA may write into its command line, so it gets a private copy.
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                     nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                     &info)) {
    CloseHandle(info.hThread);
    process = info.hProcess;
    id = info.dwProcessId;
  } else {
    // Not an executable program (a document, for example): let the shell open it.
    std::string folder = workingFolder.empty() ? ShellFolderOf(program) : workingFolder;
    SHELLEXECUTEINFOA shell{};
    shell.cbSize = sizeof shell;
    // No error box of the shell's own: a program that cannot be started is not reported.
    shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    shell.lpVerb = "Open";
    shell.lpFile = program.c_str();
    shell.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    shell.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    shell.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&shell)) return 0;
    process = shell.hProcess;  // null when the shell handed out no process
    id = static_cast<DWORD>(-1);
  }
  if (wait && process) WaitForSingleObject(process, INFINITE);
  return Register(process, id);
}

bool LaunchProgram(const std::string& program, const std::string& parameters,
                   const std::string& workingFolder, bool wait) {
  ProgramHandle started = StartProgram(program, parameters, workingFolder, wait);
  CloseProgram(started);
  return started != 0;
}

uint32_t GetProgramExitCode(ProgramHandle program) {
  HANDLE process = ProcessOf(program);
  DWORD code = 0;
  if (!process || !GetExitCodeProcess(process, &code)) return 0;
  return code;
}

bool IsProgramRunning(ProgramHandle program) {
  // Only a wait that times out proves the process is alive; a failed wait (no process, a handle
  // that is not open) must not make a caller wait for or kill a program forever.
  HANDLE process = ProcessOf(program);
  return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

void KillProgram(ProgramHandle program) {
  HANDLE process = ProcessOf(program);
  if (process) TerminateProcess(process, 0xFFFFFFFFu);
}

void CloseProgram(ProgramHandle program) {
  ProgramRecord* record = nullptr;
  {
    ScopedLock lock(g_programsLock);
    if (!IsRegisteredLocked(program)) return;
    record = reinterpret_cast<ProgramRecord*>(program);
    auto& open = g_openPrograms;
    open.erase(std::find(open.begin(), open.end(), record));
  }
  delete record;  // closes the process handle
}

bool IsProgramHandle(uintptr_t value) {
  ScopedLock lock(g_programsLock);
  return IsRegisteredLocked(value);
}
