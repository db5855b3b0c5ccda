#include "installer_builder.h"

#include <cstring>

#include "run_program.h"
#include "test_paths.h"

namespace {

bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
            put == bytes.size();
  CloseHandle(file);
  return ok;
}

std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got,
                                  nullptr))
    got = 0;
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

// Writes `content` at folder + relative path, creating the folders named on the way.
bool WriteTreeFile(const std::string& folder, const std::string& relative,
                   const std::string& content) {
  for (size_t slash = relative.find('\\'); slash != std::string::npos;
       slash = relative.find('\\', slash + 1))
    CreateDirectoryA((folder + relative.substr(0, slash)).c_str(), nullptr);
  return WriteBytes(folder + relative, content);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FirstExisting(std::initializer_list<std::string> candidates) {
  for (const std::string& path : candidates)
    if (Exists(path)) return path;
  return *candidates.begin();
}

std::string EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string block;
  char* current = GetEnvironmentStringsA();
  for (const char* p = current; *p; p += strlen(p) + 1) {
    std::string entry = p;
    bool replaced = false;
    for (const auto& change : changes)
      if (entry.size() > change.first.size() && entry[change.first.size()] == '=' &&
          _strnicmp(entry.c_str(), change.first.c_str(), change.first.size()) == 0)
        replaced = true;
    if (!replaced) block += entry + '\0';
  }
  FreeEnvironmentStringsA(current);
  for (const auto& change : changes) block += change.first + "=" + change.second + '\0';
  block += '\0';
  return block;
}

// Runs a console program with its output and errors going to the file `log`; the exit code, or
// -1 when it could not be started or ran longer than two minutes.
int RunWithOutputTo(const std::string& commandLine, const std::string& log) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  std::string command = commandLine;
  BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &process);
  CloseHandle(output);
  if (!started) return -1;
  CloseHandle(process.hThread);
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  else
    TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

std::string WindowText(HWND window) {
  char text[2048] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

struct DialogSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  if (owner == search->processId && IsWindowVisible(window) && strcmp(className, "#32770") == 0)
    search->found.push_back(window);
  return TRUE;
}

// Presses a button of a dialog in another process by its control number.
bool Press(HWND dialog, int button) {
  HWND control = GetDlgItem(dialog, button);
  if (!control) return false;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(control));
  return true;
}

}  // namespace

void EraseFolderTree(const std::string& folder) {
  std::string base = folder;
  if (!base.empty() && base.back() == '\\') base.pop_back();
  if (base.empty()) return;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((base + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = base + "\\" + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        EraseFolderTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(base.c_str());
}

std::string StubPath() { return BuildDir() + "kestravon.exe"; }

std::string KvpackPath() {
  return FirstExisting({BuildDir() + "kvpack.exe", BuildDir() + "tools\\kvpack\\kvpack.exe"});
}

TestInstaller::TestInstaller(const std::string& name) : folder_(MakeTestFolder(name)) {}

void TestInstaller::AddSetupFile(const std::string& name, const std::string& content) {
  setupFiles_.emplace_back(name, content);
}

void TestInstaller::AddProductFile(const std::string& relativePath, const std::string& content) {
  productFiles_.emplace_back(relativePath, content);
}

bool TestInstaller::Build() {
  std::string setup = folder_ + "setup\\";
  std::string product = folder_ + "product\\";
  CreateDirectoryA(setup.c_str(), nullptr);
  CreateDirectoryA(product.c_str(), nullptr);
  CreateDirectoryA(TempDir().c_str(), nullptr);
  bool ok = WriteBytes(setup + "setup.ini", setupIni_);
  for (const auto& [name, content] : setupFiles_) ok = ok && WriteTreeFile(setup, name, content);
  for (const auto& [name, content] : productFiles_) ok = ok && WriteTreeFile(product, name, content);
  if (!ok) {
    error_ = "cannot write the setup or product folder below " + folder_;
    return false;
  }
  exePath_ = folder_ + "TestSetup.exe";
  std::string log = folder_ + "kvpack.log";
  std::string command = "\"" + KvpackPath() + "\" build \"" + setup.substr(0, setup.size() - 1) +
                        "\" --stub \"" + StubPath() + "\" -o \"" + exePath_ + "\" --product \"" +
                        product.substr(0, product.size() - 1) + "\"";
  int code = RunWithOutputTo(command, log);
  if (code != 0 || !Exists(exePath_)) {
    error_ = "kvpack.exe failed (" + std::to_string(code) + "): " + ReadBytes(log);
    return false;
  }
  return true;
}

InstallerRun TestInstaller::RunQuiet(const std::string& extraArguments,
                                     const std::vector<DialogAnswer>& answers,
                                     DWORD timeoutMs) const {
  InstallerRun run;
  std::string command = "\"" + exePath_ + "\" /Q";
  if (!extraArguments.empty()) command += " " + extraArguments;
  std::string temp = TempDir();
  std::string environment = EnvironmentWith({{"TMP", temp}, {"TEMP", temp}});
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                      folder_.c_str(), &startup, &process))
    return run;
  CloseHandle(process.hThread);

  std::vector<bool> used(answers.size(), false);
  std::vector<HWND> handled;
  DWORD start = GetTickCount();
  for (;;) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    if (GetTickCount() - start > timeoutMs) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      return run;
    }
    DialogSearch search{process.dwProcessId, {}};
    EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&search));
    for (HWND dialog : search.found) {
      bool seen = false;
      for (HWND old : handled) seen = seen || old == dialog;
      if (seen) continue;  // answered already, still closing
      Sleep(100);  // let the box finish drawing before it is read and answered
      ShownDialog shown;
      shown.title = WindowText(dialog);
      HWND text = GetDlgItem(dialog, 0xFFFF);
      if (text) shown.text = WindowText(text);
      bool pressed = false;
      for (size_t i = 0; i < answers.size() && !pressed; ++i)
        if (!used[i] && answers[i].title == shown.title && Press(dialog, answers[i].button))
          used[i] = pressed = shown.answered = true;
      for (int button : {IDCANCEL, IDNO, IDOK})
        if (!pressed) pressed = Press(dialog, button);
      handled.push_back(dialog);
      run.dialogs.push_back(shown);
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  run.exitCode = static_cast<int>(code);
  return run;
}

std::vector<IniLine> ReadIniLines(const std::string& path) {
  std::vector<IniLine> lines;
  std::string text = ReadBytes(path);
  std::string group;
  auto trim = [](std::string s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      group = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t equals = line.find('=');
    lines.push_back({group, trim(line.substr(0, equals)),
                     equals == std::string::npos ? std::string() : trim(line.substr(equals + 1))});
  }
  return lines;
}

std::string IniValue(const std::vector<IniLine>& lines, const std::string& group,
                     const std::string& key, const std::string& missing) {
  for (const IniLine& line : lines)
    if (_stricmp(line.group.c_str(), group.c_str()) == 0 &&
        _stricmp(line.key.c_str(), key.c_str()) == 0)
      return line.value;
  return missing;
}
