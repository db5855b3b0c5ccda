/*
 * Writes shell link files through the shell's link object and builds the product's start-menu
 * shortcuts. CreateStartMenuShortcuts reads the descriptor settings with ReadStartMenuSettings,
 * makes the menu folder, stores it in g_run.startMenuPath and then calls CreateShortcut once per
 * configured entry. Each CreateShortcut call holds its own COM scope for the thread.
 * LinkNameFromText trims interface texts into link names, so the uninstall record, which uses it
 * too, names the same files.
 */
#include "install/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdint>

#include "core/descriptor.h"
#include "core/interface_texts.h"
#include "core/placeholders.h"
#include "core/text.h"
#include "core/user_task.h"
#include "install/folders.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/ini_file.h"
#include "platform/run_state.h"

namespace {

// COM for the calling thread for one shortcut; a thread already in another apartment model keeps
// it, and only a successful initialisation is balanced.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

std::wstring Wide(const std::string& text) {
  // Passing -1 makes the count include the terminating null: "ab" gives n = 3, and the resize
  // below drops that null so the result holds 2 characters.
  int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  // An empty input also ends up empty (n = 1, resized to 0), so CreateShortcut never saves to an
  // empty path.
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

}  // namespace

bool CreateShortcut(const std::string& target, const std::string& linkFile,
                    const std::string& workingFolder, const std::string& arguments,
                    int showCommand, const std::string& description, int hotKey,
                    const std::string& iconFile, int iconIndex) {
  const std::string& icon = iconFile == "|" ? target : iconFile;
  if (iconIndex == -1) iconIndex = 0;

  // Declared before the COM pointers so they are released while COM is still initialised for the
  // thread.
  ComScope com;
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.Receive())))
    return false;
  // The setters' results are not checked; only creation, the interface query and the save decide
  // the result.
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  link->SetWorkingDirectory(workingFolder.c_str());
  link->SetDescription(description.c_str());
  link->SetShowCmd(showCommand);
  link->SetHotkey(static_cast<WORD>(hotKey));
  link->SetIconLocation(icon.c_str(), iconIndex);

  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.Receive()))) return false;
  std::wstring path = Wide(linkFile);
  return !path.empty() && SUCCEEDED(file->Save(path.c_str(), TRUE));
}

std::string UrlIconFile() {
  std::string system = ResolveFolder(kFolderSystem);
  return system.empty() ? "C:\\WINDOWS\\system32\\url.dll" : system + "url.dll";
}

std::string LinkNameFromText(std::string_view group, std::string_view key) {
  const std::string& text = Text(group, key);
  size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text still yields a name, just ".lnk"; "  Help " gives "Help.lnk".
  if (first == std::string::npos) return ".lnk";
  return text.substr(first, text.find_last_not_of(' ') - first + 1) + ".lnk";
}

StartMenuSettings ReadStartMenuSettings() {
  StartMenuSettings settings;
  // When the descriptor cannot be opened the defaults stay (empty strings, zero flags), so no
  // optional shortcut is made.
  if (OpenIniFile(g_run.descriptorPath)) {
    IniDocument& ini = CurrentIniDocument();
    settings.help = ReadDescriptorText(ini, kKeyHelp);
    settings.url = ReadDescriptorText(ini, kKeyUrl);
    settings.exe = ReadDescriptorText(ini, kKeyExe);
    // The cast keeps the low 8 bits, so a value of 256 reads as 0 and turns that shortcut off.
    settings.updater = static_cast<uint8_t>(ReadDescriptorNumber(ini, kKeyIUpdater));
    settings.uninstaller = static_cast<uint8_t>(ReadDescriptorNumber(ini, kKeyUnistall));
  }
  CloseIniFile();
  return settings;
}

void CreateStartMenuShortcuts(const std::string& folder) {
  const StartMenuSettings settings = ReadStartMenuSettings();
  const std::string& help = settings.help;
  const std::string& url = settings.url;
  const std::string& exe = settings.exe;

  const SetupDescriptor& setup = g_run.setup;
  // With no folder given, ProgExe "app.exe" names the folder "app".
  std::string name = folder.empty() ? UpToFirstDot(setup.progExe) : folder;
  std::string menu = WithBackslash(ResolveFolder(kFolderPrograms) + name);
  // Set before any link is made; start-menu user tasks and the uninstall record build their paths
  // from it.
  g_run.startMenuPath = menu;
  if (!FolderExists(menu)) EnsureFolder(menu);

  const std::string& dir = g_run.installDir;
  if (!setup.progExe.empty())
    CreateShortcut(dir + setup.progExe, menu + setup.progLink + ".lnk", dir, setup.progParameter,
                   1, "", 0, "|", 0);
  // The additional program gets its own folder as working folder, and a link named by its file
  // name up to the first dot: "tools\conv.exe" gives "conv.lnk".
  if (!exe.empty())
    CreateShortcut(dir + exe, menu + UpToFirstDot(FileNamePart(exe)) + ".lnk",
                   dir + FolderPart(exe), "", 1, "", 0, "|", 0);
  if (!help.empty())
    CreateShortcut(dir + help, menu + LinkNameFromText("Install", "Help"), dir, "", 1, "", 0,
                   "|", 0);
  // The web address itself is the target, with no working folder and url.dll as its icon.
  if (!url.empty())
    CreateShortcut(url, menu + LinkNameFromText("Install", "Homepage"), "", "", 1, "", 0,
                   UrlIconFile(), 0);
  if (settings.updater)
    CreateShortcut(dir + "raVAzuvavi.exe", menu + LinkNameFromText("StartMenu", "IUpdater"), dir,
                   "", 1, "", 0, "|", 0);
  if (settings.uninstaller)
    CreateShortcut(dir + "Uninstall.exe", menu + LinkNameFromText("Install", "Uninstall"), dir,
                   "", 1, "", 0, "|", 0);
}
