/*
 * Reads an installer's uninstall record. ReadUninstallData selects each group in turn and fills
 * UninstallData. LanguageFromRecord copies the record's Language texts into the language document,
 * under the groups and names listed in kRecordTexts. A missing key is told apart from an empty
 * value by reading with a default that no record value holds.
 */
#include "core/uninstall_data.h"

#include <string_view>

#include "core/ini_document.h"
#include "core/user_task.h"

// Each entry maps a record key to a language group and name. The entry without a group is split at
// its first "|" into two Requester texts.
const RecordText kRecordTexts[kRecordTextCount] = {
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

const char* const kRecordStartMenuKeys[kRecordStartMenuCount] = {
    "Program", "AddExe", "Help", "Homepage", "IUpdater", "Uninstall",
};

namespace {
// Stands for "no such key": no record value holds a control character of its own.
constexpr char kAbsent[] = "\x01";
}  // namespace

bool ReadUninstallData(IniDocument& record, UninstallData& data) {
  // Reset first, so a failed read leaves no values from an earlier record.
  data = UninstallData{};
  if (!record.SelectGroup("Settings")) return false;
  data.progDir = record.ReadString("ProgDir");
  // Without a program directory reading stops and fails; the later groups are optional.
  if (data.progDir.empty()) return false;
  data.progExe = record.ReadString("ProgExe");
  data.guid = record.ReadString("GUID");
  data.progLink = record.ReadString("ProgLink");
  data.startMenu = record.ReadString("StartMenu");
  data.desktopIcon = record.ReadString("DesktopIcon");
  data.loginAdmin = record.ReadNumber("LoginAdmin", 0) == 1;

  if (record.SelectGroup("StartMenu"))
    for (size_t i = 0; i < kRecordStartMenuCount; ++i)
      data.startMenuLinks[i] = record.ReadString(kRecordStartMenuKeys[i]);

  if (record.SelectGroup("StartProg")) {
    data.beforeUninst = record.ReadString("BeforeUninst");
    data.beforeParam = record.ReadString("BeforeParam");
    data.afterUninst = record.ReadString("AfterUninst");
    data.afterParam = record.ReadString("AfterParam");
  }

  if (record.SelectGroup("UserTask")) {
    // The count is held as the installer holds task numbers: its low 16 bits, signed.
    int count = TaskCount(record.ReadNumber("Number", 0));
    for (int n = 1; n <= count; ++n) {
      // The kAbsent default tells a missing TaskN from an empty one; both are skipped, so gaps in
      // the numbering close up in `tasks`.
      std::string task = record.ReadString("Task" + std::to_string(n), kAbsent);
      if (task != kAbsent && !task.empty()) data.tasks.push_back(std::move(task));
    }
  }
  return true;
}

void LanguageFromRecord(IniDocument& record, IniDocument& language) {
  // The language document is emptied even when the record has no Language group.
  language.Clear(true);
  if (!record.SelectGroup("Language")) return;
  for (const RecordText& text : kRecordTexts) {
    std::string value = record.ReadString(text.key, kAbsent);
    if (value == kAbsent) continue;
    if (text.group) {
      language.SelectGroup(text.group);
      language.WriteString(text.text, value);
      continue;
    }
    // The running-product warning: its two lines were joined by the first "|".
    size_t bar = value.find('|');
    language.SelectGroup("Requester");
    language.WriteString("RQ4_Msg", value.substr(0, bar));
    // "A|B|C" gives "A" and "B|C"; without a bar the second line is empty.
    language.WriteString("RQ4_Msg2", bar == std::string::npos ? "" : value.substr(bar + 1));
  }
}
