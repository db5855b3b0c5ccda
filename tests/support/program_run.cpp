/*
 * Starts a program with a given environment and polls every 50 ms for visible message boxes and
 * windows of the UI class that belong to it or to processes whose program lies in a helper folder.
 * Each new window has its title and text read once and is matched against the expected answers. It
 * is then pressed with the matching button, or else with Cancel, No or OK. The loop ends when the
 * process exits or when the timeout kills it, and the result lists the windows shown together with
 * the exit code.
 */
#include "program_run.h"

#include <cstring>
#include <map>

#include "ui/window.h"
#include "win32_helpers.h"

namespace {

std::string WindowText(HWND window) {
  char text[2048] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The program file of a process, empty when it cannot be read.
std::string ProcessImage(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return {};
  char path[MAX_PATH * 2] = {};
  DWORD size = sizeof path;
  bool ok = QueryFullProcessImageNameA(process, 0, path, &size) != 0;
  CloseHandle(process);
  // size now holds the length without the terminator, so the string carries no trailing zero.
  return ok ? std::string(path, size) : std::string();
}

// Filled by one EnumWindows pass; known outlives the pass, so each other process's program is read
// only once across all polling rounds.
struct WindowSearch {
  DWORD processId;
  std::string helperFolder;
  std::map<DWORD, bool>* known;  // processes looked at before: theirs or not
  std::vector<HWND> found;
};

bool IsOurProcess(WindowSearch& search, DWORD owner) {
  if (owner == search.processId) return true;
  if (search.helperFolder.empty()) return false;
  auto known = search.known->find(owner);
  if (known != search.known->end()) return known->second;
  std::string image = ProcessImage(owner);
  // Case-insensitive prefix match on the folder path, and the program path must be longer than the
  // folder path.
  bool ours = image.size() > search.helperFolder.size() &&
              _strnicmp(image.c_str(), search.helperFolder.c_str(),
                        search.helperFolder.size()) == 0;
  // A process that could not be read yet (just starting) is asked again next time.
  if (!image.empty()) (*search.known)[owner] = ours;
  return ours;
}

BOOL CALLBACK CollectWindows(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  std::string name = ClassName(window);
  // Only message boxes and top-level windows of the class from ui/window.h are collected; other
  // windows of the process are ignored.
  if (name != "#32770" && name != kUiWindowClass) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (IsOurProcess(*search, owner)) search->found.push_back(window);
  return TRUE;
}

BOOL CALLBACK AppendControlText(HWND child, LPARAM param) {
  std::string text = WindowText(child);
  if (!text.empty()) *reinterpret_cast<std::string*>(param) += text + "\n";
  return TRUE;
}

// Presses a button of a window in another process by its control number.
bool Press(HWND window, int button) {
  HWND control = GetDlgItem(window, button);
  if (!control) return false;
  // PostMessageA does not wait for the other process to handle the click, so the polling loop
  // never blocks on a dialog.
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
  return true;
}

}  // namespace

InstallerRun RunAnswering(const ProgramRunOptions& options) {
  InstallerRun run;
  std::string command = options.commandLine;
  std::string environment = EnvironmentBlock(options.environment);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The environment block from EnvironmentBlock is ANSI, so no Unicode-environment flag is passed;
  // no handles are inherited.
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                      options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(),
                      &startup, &process))
    return run;
  CloseHandle(process.hThread);

  const std::vector<DialogAnswer>& answers = options.answers;
  std::vector<bool> used(answers.size(), false);
  std::vector<HWND> handled;
  std::map<DWORD, bool> knownProcesses;
  DWORD start = GetTickCount();
  for (;;) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap; after the kill
    // the dialogs collected so far are returned with exitCode -1.
    if (GetTickCount() - start > options.timeoutMs) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      return run;
    }
    // A new search is made each round, but knownProcesses carries the verdicts on processes over
    // from earlier rounds.
    WindowSearch search{process.dwProcessId, options.helperFolder, &knownProcesses, {}};
    EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
      bool seen = false;
      // handled holds the windows already pressed, because a closing window can still be visible
      // on the next round.
      for (HWND old : handled) seen = seen || old == window;
      if (seen) continue;  // answered already, still closing
      ShownDialog shown;
      shown.title = WindowText(window);
      const bool messageBox = ClassName(window) == "#32770";
      if (messageBox) {
        Sleep(100);  // let the box finish drawing before it is read and answered
        HWND text = GetDlgItem(window, 0xFFFF);
        if (text) shown.text = WindowText(text);
      } else {
        EnumChildWindows(window, AppendControlText, reinterpret_cast<LPARAM>(&shown.text));
      }
      bool pressed = false;
      for (size_t i = 0; i < answers.size() && !pressed; ++i) {
        const DialogAnswer& answer = answers[i];
        if (used[i] || answer.title != shown.title ||
            shown.text.find(answer.textPart) == std::string::npos)
          continue;
        // Our own windows are answered once their button takes input (at the end of the work).
        HWND button = GetDlgItem(window, answer.button);
        if (!messageBox && (!button || !IsWindowEnabled(button))) continue;
        if (Press(window, answer.button)) used[i] = pressed = shown.answered = true;
      }
      // A window of our own class that got no press stays out of handled and is looked at again;
      // only message boxes fall through to the closing buttons.
      if (!messageBox && !pressed) continue;  // looked at again on the next round
      // Tries Cancel, then No, then OK, stopping at the first control the box has; the box is
      // recorded as handled in either case.
      for (int button : {IDCANCEL, IDNO, IDOK})
        if (!pressed) pressed = Press(window, button);
      handled.push_back(window);
      run.dialogs.push_back(shown);
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  run.exitCode = static_cast<int>(code);
  return run;
}

// Passing temp as helperFolder makes IsOurProcess accept any process whose program lies below it,
// as well as the started one.
InstallerRun RunUninstaller(const std::string& commandLine, const std::string& temp,
                            const std::vector<DialogAnswer>& answers) {
  ProgramRunOptions options;
  options.commandLine = commandLine;
  options.environment = {{"TMP", temp}, {"TEMP", temp}};
  options.helperFolder = temp;
  options.answers = answers;
  return RunAnswering(options);
}
