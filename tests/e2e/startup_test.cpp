// The stub's start-up and end phase, run as a real program under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/packed_image.h"
#include "core/pe_image.h"
#include "installer_builder.h"
#include "run_program.h"
#include "setup/exit_codes.h"
#include "test_paths.h"
#include "win32_helpers.h"

namespace {
std::string Stub() { return "\"" + BuildDir() + "kestravon.exe\""; }
}  // namespace

// The bare stub carries no setup package: a damaged installer, refused at start-up with its exit
// code, with a box only outside the quiet run, and without installing anything.
TEST(Startup, StubWithoutPackageIsRefusedAndRemovesItsTempFolder) {
  const std::string folder = MakeTestFolder("startup");
  const std::string temp = folder + "temp\\";
  CreateDirectoryA(temp.c_str(), nullptr);
  char programFiles[MAX_PATH];
  ExpandEnvironmentStringsA("%ProgramFiles%\\uninstall.dat", programFiles, MAX_PATH);
  DeleteFileA(programFiles);
  struct Case {
    const char* arguments;
    bool quiet;
  } cases[] = {{" /Q", true}, {"", false}, {" /R:999999999999 /P \"\" /S", false},
               {" \"/Q", true}, {" /x /q /r=3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const InstallerRun run =
        RunInstaller(Stub() + c.arguments, folder, temp, {}, {{" Kestravon  -  Error", IDOK}}, 60000);
    EXPECT_EQ(run.exitCode, kExitSetupPackageDamaged);
    if (c.quiet) {
      EXPECT_TRUE(run.dialogs.empty());
    } else {
      ASSERT_EQ(run.dialogs.size(), 1u);
      EXPECT_TRUE(run.dialogs[0].answered);
      EXPECT_EQ(run.dialogs[0].text, "The installation is damaged or some files are missing.   ");
    }
    EXPECT_EQ(CountFolderEntries(temp), 0);
    EXPECT_EQ(GetFileAttributesA(programFiles), INVALID_FILE_ATTRIBUTES);
  }
}

// The stub is packed: by the time it shows its first window, its loader has unpacked every
// section in place, byte for byte, and given each its own protection back.
TEST(Startup, PackedStubRunsFromItsSectionsUnpackedInPlace) {
  const std::string file = ReadFileText(StubPath());
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  PeHeaders headers;
  std::vector<UnpackedSection> sections;
  std::string reason;
  ASSERT_TRUE(ReadPeHeaders(bytes, headers, reason)) << reason;
  ASSERT_TRUE(UnpackProgramSections(bytes, sections, reason)) << reason;
  const uintptr_t imageBase = *reinterpret_cast<const uint32_t*>(bytes.data() + headers.optional + 28);

  const std::string folder = MakeTestFolder("packed-stub");
  std::string environment = EnvironmentBlock({{"TMP", folder}, {"TEMP", folder}});
  STARTUPINFOA startup{sizeof startup};
  PROCESS_INFORMATION process{};
  std::string commandLine = Stub();
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                             folder.c_str(), &startup, &process));
  // The bare stub's first window is its damaged-installer box.
  HWND box = nullptr;
  for (int i = 0; i < 600 && !box; ++i) {
    Sleep(100);
    const char* const title = " Kestravon  -  Error";
    for (HWND w = FindWindowA(nullptr, title); w; w = FindWindowExA(nullptr, w, nullptr, title)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == process.dwProcessId) box = w;
    }
  }
  ASSERT_NE(box, nullptr);

  int checked = 0;
  for (const UnpackedSection& s : sections) {
    std::string name;
    for (const PeSection& h : headers.sections)
      if (h.virtualAddress == s.address) name = h.name;
    SCOPED_TRACE(name);
    void* const address = reinterpret_cast<void*>(imageBase + s.address);
    std::vector<uint8_t> memory(s.data.size());
    SIZE_T read = 0;
    ASSERT_TRUE(ReadProcessMemory(process.hProcess, address, memory.data(), memory.size(), &read));
    if (name != ".data") EXPECT_EQ(memory, s.data) << "unpacked as packed";  // .data has changed since
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQueryEx(process.hProcess, address, &info, sizeof info), sizeof info);
    if (name == ".text") EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    if (name == ".rdata") EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READONLY));
    if (name == ".data")
      EXPECT_TRUE(info.Protect == PAGE_READWRITE || info.Protect == PAGE_WRITECOPY) << info.Protect;
    checked += name == ".text" || name == ".rdata" || name == ".data";
  }
  EXPECT_EQ(checked, 3);

  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, static_cast<DWORD>(kExitSetupPackageDamaged));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
