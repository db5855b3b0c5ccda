#pragma once
// Builds real test installers and runs them: a setup folder (setup.ini and other files) and a
// product folder are written into a fresh folder of the test area, kvpack.exe appends them to
// kestravon.exe, and the installer runs as its own process while the test answers its dialogs.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "wizard_driver.h"

class TestInstaller {
 public:
  // `name` names the work folder below the build tree's test area; it is emptied first.
  explicit TestInstaller(const std::string& name);

  void SetSetupIni(const std::string& text) { setupIni_ = text; }
  // A file of the setup package besides setup.ini (language files, scripts, helpers).
  void AddSetupFile(const std::string& name, const std::string& content);
  // A file of the product, relative to the installation directory (folders with backslashes).
  void AddProductFile(const std::string& relativePath, const std::string& content);
  // kvhelper.exe as a program of the setup package or of the product; it acts by its role
  // parameter or by KV_HELPER_ROLE (helper_roles.h).
  void AddSetupHelper(const std::string& name);
  void AddProductHelper(const std::string& relativePath);
  // A copy of a file of the build tree (a test library, for example) as a file of the product.
  void AddProductCopy(const std::string& relativePath, const std::string& sourcePath);
  // An environment variable the installer runs with (and so every program it starts).
  void SetEnvironment(const std::string& name, const std::string& value);
  // Builds the installer from another stub than the release one (the test build with seams).
  void SetStub(const std::string& path) { stub_ = path; }
  // Builds a split installer: the product package beside it (the descriptor's Split is the
  // test's to set).
  void SetSplit(bool split) { split_ = split; }

  // Writes both folders and runs kvpack.exe. False (with the reason in error()) when it failed.
  bool Build();
  // Runs kvpack.exe on folders that exist already (Win32 paths).
  bool BuildFrom(const std::string& setupFolder, const std::string& productFolder);

  // Runs the installer with "/Q" and `extraArguments`, with TMP and TEMP set to a private folder,
  // answers the expected dialogs (each once, in any order) and closes unexpected ones with their
  // Cancel, No or OK button. Waits up to `timeoutMs`.
  InstallerRun RunQuiet(const std::string& extraArguments = "",
                        const std::vector<DialogAnswer>& answers = {},
                        DWORD timeoutMs = 90000) const;
  // The same for the program `exePath` (a copy of the installer, changed by the test) with
  // exactly `arguments`: without "/Q" it runs in wizard mode.
  InstallerRun Run(const std::string& exePath, const std::string& arguments,
                   const std::vector<DialogAnswer>& answers = {}, DWORD timeoutMs = 90000) const;

  // Starts the installer (for the wizard: no /Q) with TMP and TEMP set to the private folder and
  // the environment of SetEnvironment; the test drives its windows.
  std::unique_ptr<InstallerProcess> Start(const std::string& arguments = "") const;

  const std::string& folder() const { return folder_; }          // work folder, ends in "\"
  std::string ProgramDir() const { return folder_ + "Program\\"; }  // suggested /P target
  std::string TempDir() const { return folder_ + "temp\\"; }        // TMP of the installer
  const std::string& exePath() const { return exePath_; }
  std::string SplitPackage() const;  // the .pkj that a split build writes beside exePath()
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  std::string setupIni_;
  std::vector<std::pair<std::string, std::string>> setupFiles_;
  std::vector<std::pair<std::string, std::string>> productFiles_;
  std::vector<std::pair<std::string, std::string>> setupCopies_;    // name, source
  std::vector<std::pair<std::string, std::string>> productCopies_;  // relative path, source
  std::vector<std::pair<std::string, std::string>> environment_;
  bool split_ = false;
  std::string stub_;  // empty: the release stub
  std::string exePath_;
  std::string error_;
};

// Runs `commandLine` (an installer) in `workFolder` with TMP and TEMP set to `tempFolder` and the
// `environment` changes; answers and closes its dialogs as TestInstaller::RunQuiet describes.
InstallerRun RunInstaller(const std::string& commandLine, const std::string& workFolder,
                          const std::string& tempFolder, const EnvironmentChanges& environment,
                          const std::vector<DialogAnswer>& answers, DWORD timeoutMs);

// The stub, the uninstaller, the packer, the helper program and the test library of this build
// tree (Win32 paths).
std::string StubPath();
std::string SeamsStubPath();  // the stub with the test seams (platform/test_seams.h)
std::string UninstallerPath();
std::string KvpackPath();
std::string HelperProgramPath();
std::string TestLibraryPath();

// An INI file as its lines appear: group, key and value with surrounding blanks removed, keys
// before the first group with an empty group. Comment lines are left out.
struct IniLine {
  std::string group, key, value;
  bool operator==(const IniLine&) const = default;
};
std::vector<IniLine> ReadIniLines(const std::string& path);
// The value of group/key (case-insensitive names), or `missing` when absent.
std::string IniValue(const std::vector<IniLine>& lines, const std::string& group,
                     const std::string& key, const std::string& missing = "<missing>");
