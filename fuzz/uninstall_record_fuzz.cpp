// Reads arbitrary text as an uninstall record and as a file list: whatever the uninstaller would
// remove must lie inside the places its kind allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ini_document.h"
#include "core/product_list.h"
#include "core/removal_plan.h"
#include "core/safe_paths.h"
#include "core/uninstall_data.h"

namespace {
// Aborting turns any broken rule into a crash that the fuzzer reports.
void Check(bool holds) {
  if (!holds) std::abort();
}

// These are the folders a link may be removed from: the desktop, the record's start-menu folder
// and StartUp.
bool InAny(const std::string& path, const UninstallPlaces& p) {
  return IsInsideFolder(path, p.desktop) || IsInsideFolder(path, p.startMenu) ||
         IsInsideFolder(path, p.startUp);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  UninstallPlaces places;
  // These are fixed folders, each ending in a backslash, with StartUp under Programs.
  places.progDir = "C:\\Program Files\\Tool\\";
  places.desktop = "C:\\users\\me\\Desktop\\";
  places.programs = "C:\\users\\me\\Start Menu\\Programs\\";
  places.startUp = places.programs + "StartUp\\";
  places.windows = "C:\\windows\\";

  IniDocument record;
  record.Parse(text);
  UninstallData uninstall;
  if (ReadUninstallData(record, uninstall)) {
    // The record's start-menu folder counts only after this check: it must be empty, Programs
    // itself or a folder inside it.
    places.startMenu = CheckedStartMenu(uninstall.startMenu, places.programs);
    Check(places.startMenu.empty() || IsSameFolder(places.startMenu, places.programs) ||
          IsInsideFolder(places.startMenu, places.programs));
    for (const std::string& task : uninstall.tasks) {
      Removal removal = PlanTaskRemoval(task, places);
      // Each kind has its own place: links go in one of the three link folders, registered files
      // in the program folder, and plain files must be absolute paths outside the Windows folder;
      // other kinds are not checked.
      switch (removal.kind) {
        case RemovalKind::kLink: Check(IsLinkFileName(removal.path) && InAny(removal.path, places)); break;
        case RemovalKind::kRegisteredFile: Check(IsInsideFolder(removal.path, places.progDir)); break;
        case RemovalKind::kFile:
          Check(IsSafeAbsolutePath(removal.path) && !IsInsideFolder(removal.path, places.windows));
          break;
        default: break;
      }
    }
    for (const std::string& link : uninstall.startMenuLinks) {
      Removal removal = PlanLinkRemoval(link, places.startMenu);
      if (removal.kind == RemovalKind::kLink) Check(IsInsideFolder(removal.path, places.startMenu));
    }
  }

  // The same bytes are read as a product list too. Every file and folder, joined to the program
  // folder, must stay inside it, and a file must not end in a backslash.
  ProductList list = ParseProductList(text);
  for (const std::string& file : list.files)
    Check(IsInsideFolder(places.progDir + file, places.progDir) && file.back() != '\\');
  for (const std::string& folder : list.folders)
    Check(IsInsideFolder(places.progDir + folder, places.progDir));
  return 0;
}
