#pragma once
// The program-start service: starts a program (or opens a document through the shell), and
// either forgets the process or hands back a handle registered in a process-wide set.
#include <cstdint>
#include <string>

using ProgramHandle = uintptr_t;  // 0 = none

enum : unsigned {
  kWaitForProgram = 1,     // wait until the process has ended
  kKeepProgramHandle = 4,  // return a program handle
};

// Without kKeepProgramHandle: non-zero when started. With it: a program handle, or 0.
uintptr_t StartProgram(const std::string& program, const std::string& parameters,
                       const std::string& workingFolder, unsigned options);
uint32_t GetProgramExitCode(ProgramHandle program);
bool IsProgramRunning(ProgramHandle program);
void KillProgram(ProgramHandle program);
void CloseProgram(ProgramHandle program);
bool IsProgramHandle(uintptr_t value);
