// kvpack build --elevation: the installer's manifest, read back by the system itself (as a
// resource, and as the activation context that the loader makes of it), asks for the level given,
// or for the stub's own highestAvailable without the option; the stub file stays as it was, and
// the installer still installs.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "installer_builder.h"
#include "run_program.h"
#include "win32_helpers.h"

namespace {

std::string ManifestResource(const std::string& program) {
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string text;
  if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST))
    if (HGLOBAL loaded = LoadResource(module, found))
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  FreeLibrary(module);
  return text;
}

// The run level as the system reads the program's manifest; -1 when it does not accept it.
int SystemRunLevel(const std::string& program) {
  ACTCTXA context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = program.c_str();
  context.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE handle = CreateActCtxA(&context);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  SIZE_T size = 0;
  const BOOL ok = QueryActCtxW(0, handle, nullptr, RunlevelInformationInActivationContext, &level,
                               sizeof level, &size);
  ReleaseActCtx(handle);
  return ok ? static_cast<int>(level.RunLevel) : -1;
}

TEST(Elevation, TheInstallersManifestAsksForTheLevelGiven) {
  struct Case {
    const char* option;  // nullptr: none given
    const char* level;
    int runLevel;
  };
  const Case cases[] = {
      {nullptr, "highestAvailable", ACTCTX_RUN_LEVEL_HIGHEST_AVAILABLE},
      {"asInvoker", "asInvoker", ACTCTX_RUN_LEVEL_AS_INVOKER},
      {"highestAvailable", "highestAvailable", ACTCTX_RUN_LEVEL_HIGHEST_AVAILABLE},
      {"requireAdministrator", "requireAdministrator", ACTCTX_RUN_LEVEL_REQUIRE_ADMIN},
  };
  const std::string stubBefore = ReadFileText(StubPath());
  ASSERT_FALSE(stubBefore.empty());
  const std::string folder = MakeTestFolder("elevation");
  CreateDirectoryA((folder + "setup").c_str(), nullptr);
  CreateDirectoryA((folder + "product").c_str(), nullptr);
  WriteFileText(folder + "setup\\setup.ini",
                "[Info]\r\nTitel=Elevation test\r\nGUID={8C3E1B7A-2F4D-4A6E-9B05-3D7C1E2F4A68}\r\n"
                "[Task]\r\nDesktop=0\r\nStartMenu=0\r\nNoUninstall=1\r\n");
  WriteFileText(folder + "product\\app.txt", "elevated");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const std::string name = std::string(c.option ? c.option : "default");
    const std::string exe = folder + name + ".exe";
    std::string command = "\"" + KvpackPath() + "\" build \"" + folder + "setup\" --stub \"" +
                          StubPath() + "\" -o \"" + exe + "\" --product \"" + folder + "product\"";
    if (c.option) command += std::string(" --elevation ") + c.option;
    ASSERT_EQ(RunWithOutputTo(command, folder + name + ".log"), 0) << ReadFileText(folder + name + ".log");

    const std::string manifest = ManifestResource(exe);
    EXPECT_NE(manifest.find(std::string("level=\"") + c.level + "\" "), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(" uiAccess=\"false\"/>"), std::string::npos) << manifest;
    EXPECT_EQ(SystemRunLevel(exe), c.runLevel);

    const std::string program = folder + name + "\\";
    const int code = RunAndWait("\"" + exe + "\" /Q \"/P:" + program + "\"", {{"TMP", folder}, {"TEMP", folder}});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileText(program + "app.txt"), "elevated");
  }
  EXPECT_EQ(ReadFileText(StubPath()), stubBefore);
}

}  // namespace
