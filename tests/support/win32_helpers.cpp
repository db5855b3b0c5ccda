/*
 * Shared Win32 helpers for the tests. Before main, a check turns the test program into a helper
 * when its command line names a role. The file also covers helper processes that are killed if
 * they are still running when dropped, unique names and temporary folders, and readers for files,
 * trees, registry values and shortcuts. DialogAnswerer runs its own thread: through WaitUntil and
 * FindOwnWindow it waits for a dialog of this process with a given title, records what the dialog
 * shows and posts a button click. Wait joins that thread before the record is read.
 */
#include "win32_helpers.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "helper_roles.h"

// ---- Helper roles ------------------------------------------------------------------------------

namespace {

// Runs before main, so a helper never starts the test framework.
const bool g_helperChecked = [] {
  // An empty role means a normal test run; otherwise RunHelperRole takes over before any test code
  // runs.
  std::string role = CommandLineRole(GetCommandLineA());
  if (!role.empty()) RunHelperRole(role);
  return true;
}();

}  // namespace

std::string SelfPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// For role x this gives --kv-helper=x.
std::string HelperArgument(const std::string& role) { return "--kv-helper=" + role; }

HelperProcess::HelperProcess(const std::string& program, const std::string& role,
                             const std::string& workingFolder) {
  // The program path is quoted so spaces in it survive; after a failed start the destructor and
  // WaitExit treat a null process_ as no process.
  std::string line = "\"" + program + "\" " + HelperArgument(role);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
}

HelperProcess::~HelperProcess() {
  if (!process_) return;
  // A helper that is still running is killed and given up to 5 s to end, so a test that ends early
  // leaves no process behind.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

DWORD HelperProcess::WaitExit(DWORD timeoutMs) {
  // STILL_ACTIVE is returned when there is no process or it has not ended within timeoutMs.
  if (!process_) return STILL_ACTIVE;
  if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_, &code);
  return code;
}

// ---- Names, folders and files ------------------------------------------------------------------

std::string UniqueName(const std::string& tag) {
  // The process id, a counter shared by all threads and the tick count keep names apart across
  // parallel test processes and repeated calls: tag x in process 12 gives x12_1_ followed by the
  // ticks on the first call.
  static std::atomic<unsigned> counter{0};
  return tag + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter) + "_" +
         std::to_string(GetTickCount());
}

TempFolder::TempFolder(const std::string& tag) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + UniqueName(tag) + "\\";
  // Creation is not checked; a folder that already exists is used as it is.
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { DeleteFolderTree(path_); }

// Creates each folder along relative, only below path_: Make("a\\b\\f.txt") creates a and a\b and
// returns the full path without creating f.txt, and a trailing backslash creates the last folder
// as well.
std::string TempFolder::Make(const std::string& relative) const {
  std::string full = path_ + relative;
  for (size_t i = path_.size(); i < full.size(); ++i)
    if (full[i] == '\\') CreateDirectoryA(full.substr(0, i).c_str(), nullptr);
  return full;
}

bool SamePath(std::string a, std::string b) {
  while (!a.empty() && a.back() == '\\') a.pop_back();
  while (!b.empty() && b.back() == '\\') b.pop_back();
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

bool DeleteFolderTree(const std::string& folder) {
  std::string base = folder;
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  // A name made only of separators returns false without searching or deleting anything.
  if (base.empty()) return false;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((base + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = base + "\\" + name;
      // A read-only file or folder refuses deletion.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // Failures inside are not reported; the result only says whether the folder itself was
      // removed, and that fails while anything is left in it.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteFolderTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return RemoveDirectoryA(base.c_str()) != 0;
}

int CountFolderEntries(const std::string& folder) {
  WIN32_FIND_DATAA found;
  // folder must end in a backslash because the pattern appends * directly; -1 means the folder
  // could not be searched, and 0 means it is empty.
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return -1;
  int n = 0;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") ++n;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return n;
}

bool RunsOnWow64() {
  BOOL wow64 = FALSE;
  // True only for a 32-bit process on 64-bit Windows; a failed call counts as false.
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

namespace {
void ListTree(const std::string& folder, const std::string& relative,
              const std::vector<std::string>& skip, std::vector<std::string>& lines) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + relative + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    bool skipped = false;
    // Skip names apply only at the top level and are compared case-insensitively, so the same name
    // deeper in the tree is still listed.
    for (const std::string& s : skip) skipped = skipped || (relative.empty() && _stricmp(s.c_str(), name.c_str()) == 0);
    if (skipped) continue;
    const uint64_t written =
        uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32 | found.ftLastWriteTime.dwLowDateTime;
    // Each line is relative path|size|last-write FILETIME; a folder gets a line of its own before
    // its contents.
    lines.push_back(relative + name + "|" + std::to_string(found.nFileSizeLow) + "|" +
                    std::to_string(written));
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListTree(folder, relative + name + "\\", skip, lines);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}
}  // namespace

std::string TreeListing(const std::string& folder, const std::vector<std::string>& skip) {
  std::vector<std::string> lines;
  ListTree(folder, "", skip, lines);
  // Sorting makes the listing independent of the order the file system returns, so two trees can
  // be compared as strings.
  std::sort(lines.begin(), lines.end());
  std::string listing;
  for (const std::string& line : lines) listing += line + "\n";
  return listing;
}

bool WriteFileText(const std::string& path, const std::string& text) {
  // Share mode 0 and CREATE_ALWAYS: any existing file is replaced, and no one else can open it
  // during the write.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  CloseHandle(file);
  return ok;
}

bool CopyFolderTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  // Both paths must end in a backslash because names are appended directly; CopyFileA with FALSE
  // overwrites existing files.
  HANDLE find = FindFirstFileA((from + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = CopyFolderTree(from + name + "\\", to + name + "\\") && ok;
    else
      ok = CopyFileA((from + name).c_str(), (to + name).c_str(), FALSE) && ok;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return ok;
}

uint64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Returns 0 for a missing file, the same as for an empty one.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::string ReadFileText(const std::string& path) {
  // Sharing read and write lets this read a file that another process still holds open for
  // writing.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    // After the time is up the condition is tried once more, so a change just before the deadline
    // is not missed.
    if (GetTickCount() - start >= timeoutMs) return condition();
    Sleep(20);
  }
}

// ---- Registry ----------------------------------------------------------------------------------

bool ReadRegString(HKEY root, const std::string& key, const std::string& name, std::string* value) {
  HKEY handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only asks for the size and type; types other than REG_SZ
  // and REG_EXPAND_SZ fail.
  bool ok = RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) ==
                ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ);
  if (ok) {
    // One extra zero byte keeps the text terminated even when the stored value lacks its own
    // terminator.
    std::vector<char> data(size + 1, '\0');
    ok = RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS;
    if (ok && value) *value = data.data();  // stops at the terminator the value holds
  }
  RegCloseKey(handle);
  return ok;
}

bool RegKeyExists(HKEY root, const std::string& key) {
  HKEY handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

void DeleteRegTree(HKEY root, const std::string& key) {
  HKEY handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | KEY_WRITE, &handle) == ERROR_SUCCESS) {
    std::vector<std::string> children;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      // Child names are collected before any deletion, because deleting while enumerating by index
      // would shift the indices.
      if (RegEnumKeyExA(handle, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      children.emplace_back(name, size);
    }
    RegCloseKey(handle);
    for (const std::string& child : children) DeleteRegTree(root, key + "\\" + child);
  }
  // Children are deleted first because RegDeleteKeyA removes only keys without subkeys; a key that
  // cannot be opened is still tried.
  RegDeleteKeyA(root, key.c_str());
}

// ---- Shortcuts ---------------------------------------------------------------------------------

ShortcutInfo ReadShortcut(const std::string& linkFile) {
  ShortcutInfo info;
  // S_FALSE (COM already set up on this thread) also counts as success and still needs its
  // CoUninitialize; only a successful call is balanced.
  bool com = SUCCEEDED(CoInitialize(nullptr));
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::wstring wide(MAX_PATH * 4, L'\0');
      // IPersistFile::Load takes a wide path, so the ANSI path is converted with the current code
      // page.
      int n = MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide.data(),
                                  static_cast<int>(wide.size()));
      if (n > 0 && SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
        // ok is set as soon as the file has loaded, even if some of the fields below come back
        // empty.
        info.ok = true;
        char text[1024];
        WIN32_FIND_DATAA find;
        // The buffer is cleared before each getter, so a getter that fails leaves an empty field
        // instead of the previous field's text.
        text[0] = 0;
        link->GetPath(text, sizeof text, &find, SLGP_RAWPATH);
        info.target = text;
        text[0] = 0;
        link->GetArguments(text, sizeof text);
        info.arguments = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, sizeof text);
        info.workingFolder = text;
        text[0] = 0;
        link->GetDescription(text, sizeof text);
        info.description = text;
        text[0] = 0;
        link->GetIconLocation(text, sizeof text, &info.iconIndex);
        info.iconFile = text;
        // Wine's link object reads every field but the show command back; the file's header
        // holds it at offset 0x3C.
        link->GetShowCmd(&info.showCommand);
        std::string header = ReadFileText(linkFile);
        // When the file holds at least 0x40 bytes, the header value replaces what GetShowCmd
        // returned.
        if (header.size() >= 0x40) {
          DWORD show = 0;
          memcpy(&show, header.data() + 0x3C, sizeof show);
          info.showCommand = static_cast<int>(show);
        }
        WORD hotKey = 0;
        link->GetHotkey(&hotKey);
        info.hotKey = hotKey;
      }
      file->Release();
    }
    link->Release();
  }
  if (com) CoUninitialize();
  return info;
}

// ---- Dialogs -----------------------------------------------------------------------------------

namespace {

struct FindContext {
  std::string className, title;
  HWND found = nullptr;
};

BOOL CALLBACK FindOne(HWND window, LPARAM param) {
  auto* context = reinterpret_cast<FindContext*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Only windows of this test process count; returning FALSE stops the enumeration at the first
  // match.
  if (process != GetCurrentProcessId()) return TRUE;
  char text[512] = {};
  // An empty class name or title matches any window.
  if (!context->className.empty()) {
    GetClassNameA(window, text, sizeof text);
    if (context->className != text) return TRUE;
  }
  if (!context->title.empty()) {
    GetWindowTextA(window, text, sizeof text);
    if (context->title != text) return TRUE;
  }
  context->found = window;
  return FALSE;
}

BOOL CALLBACK LongestStatic(HWND child, LPARAM param) {
  auto* best = reinterpret_cast<std::string*>(param);
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, "Static") != 0) return TRUE;
  char text[2048] = {};
  GetWindowTextA(child, text, sizeof text);
  // Keeps the longest text found among the Static controls.
  if (std::string(text).size() > best->size()) *best = text;
  return TRUE;
}

}  // namespace

HWND FindOwnWindow(const std::string& className, const std::string& title) {
  FindContext context{className, title};
  EnumWindows(FindOne, reinterpret_cast<LPARAM>(&context));
  return context.found;
}

DialogAnswerer::DialogAnswerer(std::string title, int button, DWORD timeoutMs,
                               std::function<void(HWND)> onFound)
    : thread_([this, title, button, timeoutMs, onFound] {
        HWND box = nullptr;
        WaitUntil([&] { return (box = FindOwnWindow("#32770", title)) != nullptr &&
                               IsWindowVisible(box); },
                  timeoutMs);
        // When no visible box shows up within timeoutMs, seen_ is left untouched and no button is
        // pressed.
        if (!box || !IsWindowVisible(box)) return;
        seen_.found = true;
        seen_.window = box;
        seen_.owner = GetWindow(box, GW_OWNER);
        char text[2048] = {};
        GetWindowTextA(box, text, sizeof text);
        seen_.title = text;
        // Message boxes give their text the control id 0xFFFF; other dialogs: the longest label.
        text[0] = 0;
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        seen_.text = text;
        if (seen_.text.empty()) EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&seen_.text));
        if (onFound) onFound(box);
        // Posted rather than sent, so this thread does not wait on the message loop that shows the
        // box.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
      }) {}

DialogAnswerer::~DialogAnswerer() {
  // Joining here keeps the thread from outliving seen_ and the object it writes to.
  if (thread_.joinable()) thread_.join();
}

const SeenDialog& DialogAnswerer::Wait() {
  // seen_ is written only by the thread, so it is read only after the join.
  if (thread_.joinable()) thread_.join();
  return seen_;
}
