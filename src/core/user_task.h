#pragma once
// User tasks of the setup descriptor: the "|"-separated task line, the numbers in it, the rules
// for link names and paths, and the task records kept for the uninstaller. No system calls here.
#include <cstdint>
#include <string>
#include <string_view>

// Task types, the low 8 bits (signed) of field 1.
enum TaskType : int {
  kTaskDesktopLink = 0,
  kTaskStartMenuLink = 1,
  kTaskDesktopUrl = 2,
  kTaskStartMenuUrl = 3,
  kTaskStartUpLink = 4,
  kTaskCopyFile = 5,
  kTaskRegistryValue = 6,
  kTaskNothing = 7,
  kTaskIniValue = 8,
  kTaskSystemFile = 9,
  kTaskAssociation = 10,
  kTaskTypeCount = 11,
};

// A task needs at most seven fields; later ones are never looked at.
constexpr int kTaskFieldCount = 7;

// The placeholders that the user tasks replace besides the folder placeholders
// (core/placeholders.h), each in the fields that TaskFieldPlaceholders names.
inline constexpr char kInstallDirPlaceholder[] = "%InstallDir%";
inline constexpr char kProgDirPlaceholder[] = "%ProgDir%";
inline constexpr char kStartMenuDirPlaceholder[] = "%StartMenuDir%";
inline constexpr char kLanguageIdPlaceholder[] = "%LanguageID%";

// What a field of a task line holds, as the installer uses it. kvpack check and the reference in
// docs/setup-ini.md go by this table, so that they say what the tasks do.
enum class TaskFieldKind : uint8_t {
  Unused,
  Text,             // taken as written
  Number,           // icon index or register flag: low 8 bits of a decimal, signed
  RootKey,          // a predefined registry root as its decimal value
  LinkName,         // a shortcut's name, ".lnk" added; may name subfolders
  ProductPath,      // a placeholder path with exactly two "%", else relative to the program folder
  ProgramFile,      // relative to the program folder
  SetupFile,        // a file of the setup folder
  CopyFolder,       // destination folder of a copy: placeholders, relative under Program Files
  RegistryData,     // data of a registry value
  IniFile,          // INI file relative to the program folder, made when missing
  IniValue,         // value written into an INI file
  SystemFolder,     // destination folder of a system file
  SystemFileName,   // file name of a system file
  Extension,        // file extension without its dot
  SkipQuestion,     // "1" registers without asking
};

struct TaskShape {
  const char* action;
  uint8_t fieldCount;     // fields the type uses, the type field included
  uint8_t requiredCount;  // fields that must be there for the task to do anything
  TaskFieldKind kind[kTaskFieldCount + 1];  // kind[2] .. kind[fieldCount]
  const char* name[kTaskFieldCount + 1];    // name[2] .. name[fieldCount], as the docs name them
  uint8_t notEmpty;       // bit k: field k must not be empty
};
// Types 0 to kTaskTypeCount - 1.
const TaskShape& TaskShapeOf(int type);

// Placeholders that the installer replaces in a field, as a mask of these bits.
enum TaskPlaceholderBits : unsigned {
  kReplacesFolders = 1,       // %ProgramFiles%, %Windows%, ... (core/placeholders.h)
  kReplacesInstallDir = 2,    // %InstallDir%
  kReplacesProgDir = 4,       // %ProgDir%
  kReplacesStartMenuDir = 8,  // %StartMenuDir%
  kReplacesLanguageId = 16,   // %LanguageID%
};
unsigned TaskFieldPlaceholders(TaskFieldKind kind);

struct UserTask {
  int type = -1;                          // low 8 bits of field 1, signed
  std::string field[kTaskFieldCount + 1];  // field[1] .. field[7]; a missing field is empty
};

// Field k (1-based) of a task line: from the (k-1)-th "|" to the k-th or the end of the line.
std::string_view TaskField(std::string_view line, int k);
UserTask ParseUserTask(std::string_view line);

// Type, icon index and register flag: a decimal taken modulo 2^32, low 8 bits read as signed.
int TaskNumber8(std::string_view text);
// Root key as the predefined handle's value; 2147483649 and -2147483647 are the same key.
uint32_t TaskRootKey(std::string_view text);
// HKEY_CLASSES_ROOT .. HKEY_CURRENT_CONFIG, except HKEY_PERFORMANCE_DATA. Any other number could
// be an unrelated open handle of the installer, so it is never passed to the registry.
bool IsPredefinedRootKey(uint32_t root);
// "Number" of the task group keeps its low 16 bits, signed.
int TaskCount(int32_t number);

// A link name gets ".lnk" unless its last four characters are exactly ".lnk" (case matters).
std::string WithLnkSuffix(std::string_view name);
// A field with exactly two "%" names a placeholder; any other is relative to the install folder.
bool HasPlaceholder(std::string_view text);

// A path a task may write to or copy from: no ".." component (which would leave the folder the
// descriptor names) and shorter than the system's path limit.
constexpr size_t kTaskPathLimit = 260;
bool IsSafeTaskPath(std::string_view path);

// Task record: the type in decimal, "|", then the detail parts separated by "|".
std::string TaskRecord(int type, std::string_view detail);
std::string TaskRecord(int type, std::string_view detail1, std::string_view detail2);
std::string TaskRecord(int type, std::string_view detail1, std::string_view detail2,
                       std::string_view detail3);
std::string RegistryTaskRecord(uint32_t root, std::string_view key, std::string_view name);

// Text up to the first "." (the whole text without one).
std::string UpToFirstDot(std::string_view text);
// The updater's language file, relative to the temporary folder: English.lng -> English.upd,
// lng\B.lng -> lng\B.upd. Empty when there is no language file or the name would leave the
// folder (absolute, with a drive, or stepping upwards).
std::string UpdaterFileName(std::string_view languageFile);
// Where the installation puts the updater's language file, relative to the program directory.
inline constexpr char kUpdaterLanguagePath[] = "kvIUpd\\raVAzuvavi.lng";
// The uninstaller's name for the product when ProgLink is empty: App.exe -> App.
std::string ProgLinkFallback(std::string_view progExe);
