#include "install/uninstall_record.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/text.h"
#include "core/uninstall_data.h"
#include "core/user_task.h"
#include "install/shortcuts.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/run_state.h"

namespace {

// What is on disk where the record goes.
enum class Existing { None, Read, Untouchable };

// Reads an existing record. A record that cannot be read completely, or that is marked
// read-only, is Untouchable: building a new file from part of it, or replacing a file its owner
// protected, would lose what it holds.
Existing ReadExisting(const std::string& path, std::string& bytes) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Existing::None
                                                                          : Existing::Untouchable;
  }
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
    return Existing::Untouchable;
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || !ReadWholeFile(file.Get(), bytes)) return Existing::Untouchable;
  return Existing::Read;
}

bool WriteNewFile(const std::string& path, const std::string& bytes) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
}

// Writes the new record beside the old one and then puts it in its place in one step, so an
// interrupted run leaves the old record, never a truncated one.
bool SaveReplacing(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".new";
  if (WriteNewFile(temporary, bytes) &&
      MoveFileExA(temporary.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileA(temporary.c_str());
  return false;
}

void WriteSettings(IniDocument& record) {
  const SetupDescriptor& setup = g_run.setup;
  record.SelectGroup("Settings");
  record.WriteString("ProgDir", g_run.installDir);
  record.WriteString("ProgExe", setup.progExe);
  record.WriteString("GUID", setup.guid);
  record.WriteString("ProgLink", setup.progLink);
  record.WriteString("StartMenu", g_run.startMenuPath);
  record.WriteString("DesktopIcon", g_run.desktopLinkPath);
  record.WriteNumber("LoginAdmin", g_run.adminLogin ? 1 : 0);
}

void WriteLanguage(IniDocument& record) {
  record.SelectGroup("Language");
  for (const RecordText& entry : kRecordTexts) {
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
  record.WriteString("Help", menu + LinkNameFromText("Install", "Help"));
  record.WriteString("Homepage", menu + LinkNameFromText("Install", "Homepage"));
  record.WriteString("IUpdater", menu + LinkNameFromText("StartMenu", "IUpdater"));
  record.WriteString("Uninstall", menu + LinkNameFromText("Install", "Uninstall"));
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
  std::string additionalProgram = ReadStartMenuSettings().exe;
  SetupDescriptor& setup = g_run.setup;
  if (setup.progLink.empty()) setup.progLink = ProgLinkFallback(setup.progExe);
  std::string path = g_run.installDir + "uninstall.dat";
  IniDocument record;
  std::string existing;
  switch (ReadExisting(path, existing)) {
    case Existing::None: record.Clear(true); break;
    case Existing::Read: record.Parse(existing); break;
    case Existing::Untouchable: return;
  }
  WriteSettings(record);
  WriteLanguage(record);
  WriteStartMenu(record, additionalProgram);
  WriteStartProg(record);
  WriteTaskRecords(record);
  if (!SaveReplacing(path, record.Serialize())) g_run.filesNotWritten = true;
}

void WriteUninstallEntry(const std::string& fallbackName, const std::string& displayName,
                         const std::string& publisher, const std::string& webAddress,
                         const std::string& contact, const std::string& iconPath,
                         const std::string& uninstallerPath) {
  const std::string& name = g_run.setup.guid.empty() ? fallbackName : g_run.setup.guid;
  if (name.empty() || name.find('\\') != std::string::npos) return;
  // The system runs this as a command line: unquoted, "C:\Program Files\..." would let it try
  // "C:\Program.exe" first.
  const std::string uninstallCommand = QuotedWhenBlank(uninstallerPath);
  std::string keyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
  RegistryKey key;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyPath.c_str(), key.Receive()) != ERROR_SUCCESS) return;
  const std::pair<const char*, const std::string*> values[] = {
      {"DisplayName", &displayName}, {"DisplayIcon", &iconPath},
      {"Publisher", &publisher},     {"URLInfoAbout", &webAddress},
      {"HelpLink", &webAddress},     {"Contact", &contact},
      {"UninstallString", &uninstallCommand},
  };
  for (const auto& [value, text] : values)
    RegSetValueExA(key.Get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                   static_cast<DWORD>(text->size() + 1));
}
