#pragma once
// Helpers for tests that run under Wine against the real system: private folders, files,
// registry keys, shortcuts read back through the shell, message boxes answered from a second
// thread, and helper processes made from the test program itself.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// FileExists and FolderExists come from the stub's own header, so a test may include both.
#include "platform/files.h"

// ---- Names, folders and files ------------------------------------------------------------------

// True when this 32-bit program runs on 64-bit Windows (WoW64), as in the 64-bit test prefix.
bool RunsOnWow64();

// A name no other test (in this or another process) uses: tag + process id + counter + tick.
std::string UniqueName(const std::string& tag);

// A fresh folder under the system's temporary folder, deleted with its content at the end of the
// scope. path() ends in a backslash.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag = "kvtest");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // path() + relative, with the folders in between created.
  std::string Make(const std::string& relative) const;

 private:
  std::string path_;
};

// Paths compared as Windows compares them: without regard to case or a trailing backslash.
bool SamePath(std::string a, std::string b);

// Deletes a folder with everything in it, read-only entries included; the folder may end in a
// backslash. False when the folder itself is still there.
bool DeleteFolderTree(const std::string& folder);
// Entries (files and folders) directly inside `folder` (ending in a backslash); -1 when it cannot
// be listed.
int CountFolderEntries(const std::string& folder);
// Every file and folder below `folder` (ending in a backslash) as "relative path|size|last-write
// time" lines in sorted order, leaving out the subfolders named in `skip` (names directly inside
// `folder`): two listings are equal when nothing below was written.
std::string TreeListing(const std::string& folder, const std::vector<std::string>& skip = {});
bool WriteFileText(const std::string& path, const std::string& text);  // creates or replaces
// Copies the folder `from` with everything in it into `to` (both end in a backslash).
bool CopyFolderTree(const std::string& from, const std::string& to);
std::string ReadFileText(const std::string& path);                     // empty when unreadable
uint64_t FileSizeOf(const std::string& path);                           // 0 when missing

// Polls the condition every 20 ms until it holds or the time is up; returns its last value.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// ---- Registry ----------------------------------------------------------------------------------

// Reads a string value (REG_SZ or REG_EXPAND_SZ, not expanded); false when the key or the value
// is missing. An empty name reads the key's default value.
bool ReadRegString(HKEY root, const std::string& key, const std::string& name, std::string* value);
bool RegKeyExists(HKEY root, const std::string& key);
// Deletes the key with all its subkeys; a missing key is fine.
void DeleteRegTree(HKEY root, const std::string& key);

// ---- Shortcuts ---------------------------------------------------------------------------------

struct ShortcutInfo {
  bool ok = false;  // the link file could be loaded
  std::string target, arguments, workingFolder, description, iconFile;
  int iconIndex = 0;
  int showCommand = 0;
  int hotKey = 0;
};
// Loads a .lnk file through IShellLinkA/IPersistFile (raw target, not resolved); the show
// command comes from the file's header, which Wine's link object does not read back.
ShortcutInfo ReadShortcut(const std::string& linkFile);

// ---- Dialogs -----------------------------------------------------------------------------------

// What a DialogAnswerer found.
struct SeenDialog {
  bool found = false;
  HWND window = nullptr;
  HWND owner = nullptr;  // GW_OWNER of the box
  std::string title;
  std::string text;      // the message text of a message box
};

// Starts a thread that waits for a dialog window (class #32770) of this process whose title is
// `title` (any title when empty), reads it, calls `onFound` (still shown, on the answering
// thread), then presses the button with control id `button` (IDOK, IDCANCEL, IDYES, IDNO...).
// Create it before the call that shows the box; Wait() joins and reports what was seen.
class DialogAnswerer {
 public:
  DialogAnswerer(std::string title, int button, DWORD timeoutMs = 20000,
                 std::function<void(HWND)> onFound = {});
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;
  const SeenDialog& Wait();

 private:
  SeenDialog seen_;
  std::thread thread_;
};

// A top-level window of this process with the class and title (either may be empty = any).
HWND FindOwnWindow(const std::string& className, const std::string& title);

// ---- Helper processes --------------------------------------------------------------------------
//
// Any test program linking these helpers acts as a helper instead of running its tests when its
// command line holds "--kv-helper=ROLE" (a copy under another name works the same way); the
// roles are listed in helper_roles.h.

std::string SelfPath();                            // this program's file
std::string HelperArgument(const std::string& role);  // "--kv-helper=" + role

// A helper process started with CreateProcessA; killed at the end of the scope if still running.
class HelperProcess {
 public:
  HelperProcess(const std::string& program, const std::string& role,
                const std::string& workingFolder = "");
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  bool started() const { return process_ != nullptr; }
  HANDLE handle() const { return process_; }
  // Waits for the end; returns the exit code, or STILL_ACTIVE when the time ran out.
  DWORD WaitExit(DWORD timeoutMs = 10000);

 private:
  HANDLE process_ = nullptr;
};
