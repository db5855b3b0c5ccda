#pragma once
// The program-start service: starts a program (or opens a document through the shell), and
// either forgets the process or hands back a program handle registered in a process-wide set.
#include <cstdint>
#include <string>

using ProgramHandle = uintptr_t;  // 0 = none

// Starts the program with its parameters in the working folder (empty: the installer's current
// folder), waits for its end when `wait` is set, and returns a program handle that stays valid
// until CloseProgram; 0 when it could not be started either way.
ProgramHandle StartProgram(const std::string& program, const std::string& parameters,
                           const std::string& workingFolder, bool wait);

// The same, but the process is forgotten: true when it was started.
bool LaunchProgram(const std::string& program, const std::string& parameters,
                   const std::string& workingFolder, bool wait);

uint32_t GetProgramExitCode(ProgramHandle program);  // 0 when it cannot be read
bool IsProgramRunning(ProgramHandle program);
void KillProgram(ProgramHandle program);  // exit code -1
void CloseProgram(ProgramHandle program);
bool IsProgramHandle(uintptr_t value);
