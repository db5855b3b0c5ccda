#include "install/uninstall_record.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/text.h"
#include "core/user_task.h"
#include "setup/ini_file.h"
#include "setup/run_state.h"

namespace {

class File {
 public:
  explicit File(HANDLE h) : h_(h) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (Valid()) CloseHandle(h_);
  }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
};

class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* Receive() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The existing record, or nothing when there is none (or it cannot be read).
std::string ReadExisting(const std::string& path) {
  File file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return {};
  DWORD high = 0;
  DWORD size = GetFileSize(file.Get(), &high);
  // A record is a few kilobytes; anything near the address space is no record of ours.
  if (size == INVALID_FILE_SIZE || high != 0 || size > 0x10000000u) return {};
  std::string bytes(size, '\0');
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), &bytes[done], size - done, &got, nullptr) || got == 0) return {};
    done += got;
  }
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  File file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    if (!WriteFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                   nullptr) ||
        put == 0)
      return false;
    done += put;
  }
  return FlushFileBuffers(file.Get()) != FALSE;
}

// Writes the new record beside the old one and then puts it in its place in one step, so an
// interrupted run leaves the old record, never a truncated one.
bool SaveReplacing(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".new";
  if (WriteWholeFile(temporary, bytes) &&
      MoveFileExA(temporary.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileA(temporary.c_str());
  return false;
}

// A link name taken from an interface text, without surrounding blanks (tabs stay).
std::string TrimmedText(std::string_view group, std::string_view key) {
  const std::string& text = Text(group, key);
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ReadAdditionalProgram() {
  OpenIniFile(g_run.descriptorPath);
  SelectIniGroup("StartMenue");
  std::string exe = ReadIniString("Exe", "");
  CloseIniFile();
  return exe;
}

void WriteSettings(IniDocument& record) {
  SetupDescriptor& setup = g_run.setup;
  record.SelectGroup("Settings");
  record.WriteString("ProgDir", g_run.installDir);
  record.WriteString("ProgExe", setup.progExe);
  record.WriteString("GUID", setup.guid);
  if (setup.progLink.empty()) setup.progLink = ProgLinkFallback(setup.progExe);
  record.WriteString("ProgLink", setup.progLink);
  record.WriteString("StartMenu", g_run.startMenuPath);
  record.WriteString("DesktopIcon", g_run.desktopLinkPath);
  record.WriteNumber("LoginAdmin", g_run.adminLogin ? 1 : 0);
}

void WriteLanguage(IniDocument& record) {
  struct Entry {
    const char* key;
    const char* group;
    const char* text;
  };
  static constexpr Entry kEntries[] = {
      {"Titel", "Uninstaller", "Titel"},        {"Msg", "Uninstaller", "Msg"},
      {"Version", "Uninstaller", "Version"},    {"UninstInfo", "Uninstaller", "UninstInfo"},
      {"DelAll", "Uninstaller", "DelAll"},      {"Error", "Uninstaller", "Error"},
      {"Mutex", nullptr, nullptr},              {"Status", "Uninstaller", "Status"},
      {"Logon", "LoginAdmin", "Window"},        {"User", "LoginAdmin", "User"},
      {"Password", "LoginAdmin", "Password"},   {"RQ_Titel", "Requester", "RQ7_Titel"},
      {"RQ_Msg", "Requester", "RQ7_Msg"},       {"OK", "Uninstaller", "OK"},
      {"Cancel", "Uninstaller", "Cancel"},      {"Ready", "Uninstaller", "Ready"},
      {"Login", "Buttons", "Login"},
  };
  record.SelectGroup("Language");
  for (const Entry& entry : kEntries) {
    if (entry.group)
      record.WriteString(entry.key, Text(entry.group, entry.text));
    else  // the running-product warning is two texts joined by "|"
      record.WriteString(entry.key,
                         Text("Requester", "RQ4_Msg") + "|" + Text("Requester", "RQ4_Msg2"));
  }
}

void WriteStartMenu(IniDocument& record, const std::string& additionalProgram) {
  const std::string& menu = g_run.startMenuPath;
  record.SelectGroup("StartMenu");
  record.WriteString("Program", menu + g_run.setup.progLink + ".lnk");
  record.WriteString("AddExe", menu + UpToFirstDot(FileNamePart(additionalProgram)) + ".lnk");
  record.WriteString("Help", menu + TrimmedText("Install", "Help") + ".lnk");
  record.WriteString("Homepage", menu + TrimmedText("Install", "Homepage") + ".lnk");
  record.WriteString("IUpdater", menu + TrimmedText("StartMenu", "IUpdater") + ".lnk");
  record.WriteString("Uninstall", menu + TrimmedText("Install", "Uninstall") + ".lnk");
}

void WriteStartProg(IniDocument& record) {
  const SetupDescriptor& setup = g_run.setup;
  record.SelectGroup("StartProg");
  record.WriteString("BeforeUninst", setup.uninst1Prog);
  record.WriteString("BeforeParam", setup.uninst1Param);
  record.WriteString("AfterUninst", setup.uninst2Prog);
  record.WriteString("AfterParam", setup.uninst2Param);
}

void WriteTaskRecords(IniDocument& record) {
  record.SelectGroup("UserTask");
  record.WriteNumber("Number", static_cast<int32_t>(g_run.taskRecords.size()));
  int n = 1;
  for (const std::string& task : g_run.taskRecords)
    record.WriteString("Task" + std::to_string(n++), task);
}

}  // namespace

void WriteUninstallRecord() {
  // The descriptor is read first: only one INI file is open at a time, and the record itself is
  // built in memory.
  std::string additionalProgram = ReadAdditionalProgram();
  std::string path = g_run.installDir + "uninstall.dat";
  IniDocument record;
  std::string existing = ReadExisting(path);
  if (existing.empty())
    record.Clear(true);
  else
    record.Parse(existing);
  WriteSettings(record);
  WriteLanguage(record);
  WriteStartMenu(record, additionalProgram);
  WriteStartProg(record);
  WriteTaskRecords(record);
  SaveReplacing(path, record.Serialize());
}

void WriteUninstallEntry(const std::string& fallbackName, const std::string& displayName,
                         const std::string& publisher, const std::string& webAddress,
                         const std::string& contact, const std::string& iconPath,
                         const std::string& uninstallerPath) {
  const std::string& name = g_run.setup.guid.empty() ? fallbackName : g_run.setup.guid;
  if (name.empty() || name.find('\\') != std::string::npos) return;
  std::string keyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
  RegistryKey key;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyPath.c_str(), key.Receive()) != ERROR_SUCCESS) return;
  const std::pair<const char*, const std::string*> values[] = {
      {"DisplayName", &displayName}, {"DisplayIcon", &iconPath},
      {"Publisher", &publisher},     {"URLInfoAbout", &webAddress},
      {"HelpLink", &webAddress},     {"Contact", &contact},
      {"UninstallString", &uninstallerPath},
  };
  for (const auto& [value, text] : values)
    RegSetValueExA(key.Get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                   static_cast<DWORD>(text->size() + 1));
}
