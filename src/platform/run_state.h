#pragma once
// The one record of a run: created zeroed at start, alive until exit. Every layer reads it, so it
// sits low; each subsystem fills in its own fields.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/package_format.h"
#include "platform/handles.h"
#include "platform/programs.h"

struct RunState {
  HINSTANCE module = nullptr;

  // Command line
  bool quiet = false;
  std::string programDirSwitch;   // /P
  std::string startMenuSwitch;    // /S
  int8_t taskSelector = 1;        // /R

  std::string tempFolder;         // system temp + braced GUID + backslash
  std::string installerPath;      // full path of the running executable
  std::string installerFolder;    // ends in a backslash
  std::string descriptorPath;     // tempFolder + "setup.ini"
  PackageRange productPackage;    // setup.pck inside the installer when stored raw; else size 0

  SetupDescriptor setup;

  std::string languageFile;       // loaded language file as the list names it, below tempFolder
  int languageNumber = 0;         // user's language number; 0 when no detection took place
  bool productRunning = false;

  ProgramHandle beforeSetupProgram = 0;
  ProgramHandle whileSetupProgram = 0;
  ProgramHandle afterSetupProgram = 0;

  uint8_t page = 1;
  int quitRequest = 0;
  bool cancelled = false;
  bool startRequest = false;
  bool restartRequest = false;

  std::string installDir;         // empty until the installation starts; then ends in a backslash

  // What went wrong, for the process's exit code (setup/exit_codes.h), besides `cancelled`.
  bool setupPackageDamaged = false;   // the installer's own package missing, damaged, unextracted
  bool productPackageFailed = false;  // the product package missing, damaged or partly extracted
  bool filesNotWritten = false;       // a product file, a task's copy or the uninstall record

  KernelHandle loginToken;        // administrator logged on through the login window
  bool adminLogin = false;

  std::string startMenuPath;      // product's start-menu folder once its shortcuts were made
  std::string desktopLinkPath;    // desktop shortcut made by this run, for the uninstaller
  std::vector<std::string> taskRecords;  // what the user tasks created, for the uninstall record
};

extern RunState g_run;
