#include "setup/temp_folder.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/run_state.h"
#include "platform/system_info.h"
#include "platform/test_seams.h"

std::string MakeTempFolderPath() {
  std::string guid = NewGuidText();
  std::string folder = SystemTempFolder();
  if (guid.empty() || folder.empty()) return {};
  return folder + guid + "\\";
}

bool CreateTempFolder(const std::string& path) {
  if (SeamDeniesFolder(SeamFolder::kTemp)) return false;
  // Only the last component is made; trailing blanks and separators are cut first.
  std::string folder = path;
  while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\\' || folder.back() == '/'))
    folder.pop_back();
  if (folder.empty()) return false;
  return CreateDirectoryA(folder.c_str(), nullptr) != 0;
}

// The whole folder goes: it is the run's own, and a setup package with subfolders (language
// files in a folder of their own) would otherwise leave it behind in the user's temporary folder.
void DeleteTempFolder() { RemoveFolderTree(g_run.tempFolder); }
