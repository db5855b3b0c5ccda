#pragma once
// The uninstall record uninstall.dat as data: what the installer writes into it and what the
// uninstaller reads back. The table of its [Language] texts is shared by both sides.
#include <cstddef>
#include <string>
#include <vector>

class IniDocument;

// A [Language] key of the record and the interface text it holds. The key "Mutex" has no single
// text: it holds Requester/RQ4_Msg, "|", Requester/RQ4_Msg2.
struct RecordText {
  const char* key;
  const char* group;  // null for "Mutex"
  const char* text;
};
constexpr size_t kRecordTextCount = 17;
extern const RecordText kRecordTexts[kRecordTextCount];

// The [StartMenu] keys of the record, in the order written.
constexpr size_t kRecordStartMenuCount = 6;
extern const char* const kRecordStartMenuKeys[kRecordStartMenuCount];

struct UninstallData {
  // [Settings]
  std::string progDir;      // as written: the installation directory with its backslash
  std::string progExe;
  std::string guid;
  std::string progLink;
  std::string startMenu;    // the product's start-menu folder; empty when none was made
  std::string desktopIcon;  // the desktop link the installation made; empty when none
  bool loginAdmin = false;
  // [StartMenu]: the links the start-menu folder may hold, by kRecordStartMenuKeys
  std::string startMenuLinks[kRecordStartMenuCount];
  // [StartProg]
  std::string beforeUninst, beforeParam, afterUninst, afterParam;
  // [UserTask]: Task1, Task2, ... in the order of creation; missing and empty ones left out
  std::vector<std::string> tasks;
};

// Reads the record. False when it names no program directory ([Settings] ProgDir missing or
// empty): the file is missing, empty, damaged, or not a record at all.
bool ReadUninstallData(IniDocument& record, UninstallData& data);

// The record's [Language] texts as a language document of the interface texts (groups
// Uninstaller, LoginAdmin, Requester, Buttons), so the uninstaller shows them through Text().
// Keys the record lacks stay absent, so their texts keep the built-in defaults.
void LanguageFromRecord(IniDocument& record, IniDocument& language);
