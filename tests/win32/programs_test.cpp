// The program-start service against real processes under Wine. The test program doubles as the
// started program: with "--kv-helper=ROLE" it exits with a code, sleeps or records its command
// line and current folder (tests/support/win32_helpers.h).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/programs.h"
#include "win32_helpers.h"

namespace {

// The two lines a "record" helper wrote into its current folder.
struct Record {
  std::string commandLine, folder;
};

Record ReadRecord(const std::string& folder) {
  std::string text = ReadFileText(folder + "helper-record.txt");
  size_t eol = text.find('\n');
  if (eol == std::string::npos) return {};
  return {text.substr(0, eol), text.substr(eol + 1, text.find('\n', eol + 1) - eol - 1)};
}

}  // namespace

TEST(StartProgram, WaitsAndReadsTheExitCode) {
  struct Case {
    std::string program, parameters;
    uint32_t exitCode;
  };
  const Case cases[] = {
      {SelfPath(), HelperArgument("exit:3"), 3},
      {SelfPath(), HelperArgument("exit:0"), 0},
      {SelfPath(), HelperArgument("exit:4000000000"), 4000000000u},
      {"cmd.exe", "/c exit 7", 7},  // found on the search path, quoted all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.parameters);
    ProgramHandle program =
        StartProgram(c.program, c.parameters, "", true);
    ASSERT_NE(program, 0u);
    EXPECT_TRUE(IsProgramHandle(program));
    EXPECT_FALSE(IsProgramRunning(program));  // the wait returned only after the end
    EXPECT_EQ(GetProgramExitCode(program), c.exitCode);
    CloseProgram(program);
    EXPECT_FALSE(IsProgramHandle(program));
  }
}

TEST(StartProgram, QuotesTheProgramAndPassesParametersAndFolder) {
  TempFolder temp("kvprog");
  std::string blanks = temp.Make("with blank\\");
  std::string copy = blanks + "helper copy.exe";
  ASSERT_TRUE(CopyFileA(SelfPath().c_str(), copy.c_str(), FALSE));
  std::string work = temp.Make("work dir\\");
  std::string other = temp.Make("current\\");

  struct Case {
    const char* name;
    std::string program, parameters, workingFolder, expectedLine, expectedFolder;
  };
  const std::string helper = HelperArgument("record");
  const Case cases[] = {
      {"unquoted path with blanks", copy, helper + " a \"b c\"", work,
       "\"" + copy + "\" " + helper + " a \"b c\"", work},
      {"already quoted path", "\"" + copy + "\"", helper, work, "\"" + copy + "\" " + helper,
       work},
      {"no working folder inherits ours", copy, helper, "", "\"" + copy + "\" " + helper, other},
  };
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA((c.expectedFolder + "helper-record.txt").c_str());
    ASSERT_TRUE(SetCurrentDirectoryA(other.c_str()));
    EXPECT_TRUE(LaunchProgram(c.program, c.parameters, c.workingFolder, true));
    SetCurrentDirectoryA(saved);
    Record record = ReadRecord(c.expectedFolder);
    EXPECT_EQ(record.commandLine, c.expectedLine);
    EXPECT_TRUE(SamePath(record.folder, c.expectedFolder))
        << record.folder;
  }
}

TEST(StartProgram, KeepsRunningProgramsUntilKilledAndClosed) {
  ProgramHandle program =
      StartProgram(SelfPath(), HelperArgument("sleep:60000"), "", false);
  ASSERT_NE(program, 0u);
  EXPECT_TRUE(IsProgramHandle(program));
  EXPECT_TRUE(IsProgramRunning(program));
  EXPECT_EQ(GetProgramExitCode(program), static_cast<uint32_t>(STILL_ACTIVE));

  KillProgram(program);
  EXPECT_TRUE(WaitUntil([&] { return !IsProgramRunning(program); }));
  EXPECT_EQ(GetProgramExitCode(program), 0xFFFFFFFFu);
  EXPECT_TRUE(IsProgramHandle(program));  // killing does not release the handle

  CloseProgram(program);
  EXPECT_FALSE(IsProgramHandle(program));
  // A released handle is no longer looked at: no running state, no exit code, no second close.
  EXPECT_FALSE(IsProgramRunning(program));
  EXPECT_EQ(GetProgramExitCode(program), 0u);
  KillProgram(program);
  CloseProgram(program);
}

TEST(StartProgram, ValuesThatAreNoHandles) {
  int local = 0;
  for (uintptr_t value : {uintptr_t{0}, uintptr_t{1}, uintptr_t{12345},
                          reinterpret_cast<uintptr_t>(&local)}) {
    EXPECT_FALSE(IsProgramHandle(value));
    EXPECT_FALSE(IsProgramRunning(value));
    EXPECT_EQ(GetProgramExitCode(value), 0u);
    KillProgram(value);
    CloseProgram(value);
  }
}

TEST(StartProgram, ProgramThatCannotBeStartedGivesZero) {
  TempFolder temp("kvprog");
  const std::string missing = temp.path() + "missing program.exe";
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    EXPECT_FALSE(LaunchProgram(missing, "", "", wait));
    EXPECT_EQ(StartProgram(missing, "", "", wait), 0u);
    EXPECT_EQ(StartProgram(missing, "--any", temp.path(), wait), 0u);
  }
}

TEST(StartProgram, OpensADocumentThroughTheShell) {
  TempFolder temp("kvprog");
  // An INI file: a document type that both Windows and Wine open with their notepad.
  std::string document = temp.path() + "read me.ini";
  ASSERT_TRUE(WriteFileText(document, "[Opened]\r\nBy=shell\r\n"));

  ProgramHandle program = StartProgram(document, "", "", false);
  ASSERT_NE(program, 0u) << "an INI file is opened by its associated program";
  EXPECT_TRUE(IsProgramHandle(program));
  EXPECT_TRUE(IsProgramRunning(program));
  KillProgram(program);
  EXPECT_TRUE(WaitUntil([&] { return !IsProgramRunning(program); }));
  EXPECT_EQ(GetProgramExitCode(program), 0xFFFFFFFFu);
  CloseProgram(program);
}

TEST(StartProgram, HandlesFromSeveralThreads) {
  // The handle set is shared by all threads: starts and closes from four threads must leave
  // every handle valid until its own close and none behind.
  std::vector<ProgramHandle> handles(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&handles, t] {
      for (int i = 0; i < 2; ++i)
        handles[t * 2 + i] = StartProgram(SelfPath(), HelperArgument("exit:" + std::to_string(t)),
                                          "", true);
    });
  for (auto& thread : threads) thread.join();
  for (size_t i = 0; i < handles.size(); ++i) {
    ASSERT_TRUE(IsProgramHandle(handles[i]));
    EXPECT_EQ(GetProgramExitCode(handles[i]), i / 2);
  }
  threads.clear();
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&handles, t] {
      CloseProgram(handles[t * 2]);
      CloseProgram(handles[t * 2 + 1]);
    });
  for (auto& thread : threads) thread.join();
  for (ProgramHandle handle : handles) EXPECT_FALSE(IsProgramHandle(handle));
}
