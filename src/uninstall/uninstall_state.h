#pragma once
// The one record of an uninstaller run: created at start, alive until exit, read and filled by
// the steps of the run.
#include <windows.h>

#include <string>
#include <vector>

#include "core/product_list.h"
#include "core/removal_plan.h"
#include "core/uninstall_data.h"

struct UninstallState {
  bool quiet = false;
  std::string starterPath;  // the uninstaller file in the program directory
  std::string progDir;      // its folder, in long form, ending in a backslash

  UninstallData data;       // uninstall.dat
  UninstallPlaces places;   // where the record's entries may lie
  ProductList list;         // uninstall.lst
  bool listRead = false;
  std::string productName;  // shown in the window: the programs-list name, else ProgLink

  // Programs whose class keys go once every association task has been looked at.
  std::vector<std::string> associationPrograms;

  bool leftOver = false;        // something the record names could not be removed
  bool userFilesLeft = false;   // the user asked to delete everything, and something stayed
  bool unsafeSkipped = false;   // an entry pointed out of its place and was left alone
  bool loginTried = false;      // the administrator login was offered once already

  HWND window = nullptr;        // the progress window; none with /Q
};

extern UninstallState g_uninstall;
