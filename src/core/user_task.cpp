/*
 * Parses the "|"-separated task lines of the setup descriptor and holds the per-type shape table
 * that says what each field means. ParseUserTask splits a line once into fields 1 to 7 and takes
 * the type from field 1 through TaskNumber8. TaskShapeOf and TaskFieldPlaceholders then tell a
 * caller what a field holds and which placeholders are replaced in it. The path and name rules
 * (WithLnkSuffix, HasPlaceholder, IsSafeTaskPath) check values before use. The TaskRecord
 * overloads build the "type|detail|..." lines that are kept for the uninstaller.
 */
#include "core/user_task.h"

#include "core/package_format.h"
#include "core/text.h"

namespace {
using K = TaskFieldKind;
// Bit a is always set, but b and c only when nonzero, so bit 0 can only come as the first
// argument. Bits(2, 3) = 4 | 8 = 12 means fields 2 and 3 must not be empty, and Bits(2, 4) = 20
// means fields 2 and 4.
constexpr uint8_t Bits(int a, int b = 0, int c = 0) {
  return static_cast<uint8_t>((1 << a) | (b ? 1 << b : 0) | (c ? 1 << c : 0));
}
// A field that does not exist reads as empty, so a line may stop after its last needed field.
constexpr TaskShape kShapes[kTaskTypeCount] = {
    {"shortcut on the desktop", 6, 3,
     {K::Unused, K::Unused, K::LinkName, K::ProductPath, K::Number, K::ProductPath, K::Text},
     {nullptr, nullptr, "link name", "target path", "icon index", "icon file", "arguments"},
     Bits(2, 3)},
    {"shortcut in the start-menu folder", 6, 3,
     {K::Unused, K::Unused, K::LinkName, K::ProductPath, K::Number, K::ProductPath, K::Text},
     {nullptr, nullptr, "link name", "target path", "icon index", "icon file", "arguments"},
     Bits(2, 3)},
    {"internet shortcut on the desktop", 5, 3,
     {K::Unused, K::Unused, K::LinkName, K::Text, K::Number, K::ProductPath},
     {nullptr, nullptr, "link name", "web address", "icon index", "icon file"},
     Bits(2, 3)},
    {"internet shortcut in the start-menu folder", 5, 3,
     {K::Unused, K::Unused, K::LinkName, K::Text, K::Number, K::ProductPath},
     {nullptr, nullptr, "link name", "web address", "icon index", "icon file"},
     Bits(2, 3)},
    {"shortcut in the start-up folder", 6, 3,
     {K::Unused, K::Unused, K::LinkName, K::ProductPath, K::Number, K::ProductPath, K::Text},
     {nullptr, nullptr, "link name", "target path", "icon index", "icon file", "arguments"},
     Bits(2, 3)},
    {"copy a file", 4, 3,
     {K::Unused, K::Unused, K::Text, K::SetupFile, K::CopyFolder},
     {nullptr, nullptr, "destination file name", "source file", "destination folder"},
     Bits(2, 3)},
    {"set a registry value", 5, 3,
     {K::Unused, K::Unused, K::RootKey, K::Text, K::Text, K::RegistryData},
     {nullptr, nullptr, "root key", "key path", "value name", "data"},
     Bits(2, 3)},
    {"no action", 1, 1, {}, {}, 0},
    {"set a value in an INI file", 5, 4,
     {K::Unused, K::Unused, K::IniFile, K::Text, K::Text, K::IniValue},
     {nullptr, nullptr, "INI file", "group", "key", "value"},
     Bits(2, 4)},
    {"install a system file", 4, 3,
     {K::Unused, K::Unused, K::SystemFolder, K::SystemFileName, K::Number},
     {nullptr, nullptr, "destination folder", "file name", "register flag"},
     Bits(3)},
    {"associate a file extension", 7, 3,
     {K::Unused, K::Unused, K::ProgramFile, K::Extension, K::Text, K::Number, K::ProductPath,
      K::SkipQuestion},
     {nullptr, nullptr, "program", "extension", "description", "icon index", "icon file",
      "skip question"},
     Bits(2, 3)},
};
}  // namespace

// The array is indexed without a range check. A type from TaskNumber8 can be anything from -128 to
// 127, so it must be checked against 0 .. kTaskTypeCount - 1 first.
const TaskShape& TaskShapeOf(int type) { return kShapes[type]; }

// Kinds not listed here, such as Text, LinkName, ProgramFile and Number, give 0: no placeholder is
// replaced in those fields.
unsigned TaskFieldPlaceholders(TaskFieldKind kind) {
  switch (kind) {
    case K::ProductPath: return kReplacesFolders;
    case K::CopyFolder: return kReplacesFolders | kReplacesInstallDir | kReplacesProgDir;
    case K::RegistryData: return kReplacesInstallDir | kReplacesProgDir;
    case K::IniValue:
      return kReplacesFolders | kReplacesInstallDir | kReplacesProgDir | kReplacesStartMenuDir |
             kReplacesLanguageId;
    case K::SystemFolder: return kReplacesFolders | kReplacesProgDir;
    default: return 0;
  }
}

// Skips k-1 separators and ends at the next one. A k below 1, or a line with too few separators,
// gives an empty view. Example: "5|a|b" with k = 3 skips the bars at 1 and 3 and returns "b",
// while k = 4 returns empty.
std::string_view TaskField(std::string_view line, int k) {
  if (k < 1) return {};
  size_t start = 0;
  for (int i = 1; i < k; ++i) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
  }
  size_t end = line.find('|', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

UserTask ParseUserTask(std::string_view line) {
  UserTask task;
  // One walk over the line; a line with thousands of separators costs no more than seven fields.
  size_t start = 0;
  // Field 0 is never filled. Field 7 ends at the seventh "|", so nothing after it is kept. A
  // trailing "|" still yields one last empty field: "6|a|" gives "6", "a" and "".
  for (int k = 1; k <= kTaskFieldCount && start <= line.size(); ++k) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      task.field[k] = std::string(line.substr(start));
      break;
    }
    task.field[k] = std::string(line.substr(start, bar - start));
    start = bar + 1;
  }
  task.type = TaskNumber8(task.field[1]);
  return task;
}

// Casting to uint32_t keeps the value modulo 2^32, the mask keeps the low byte, and int8_t reads
// that byte as signed. So 262 gives 6, 255 gives -1 and 200 gives -56, which matches no task type.
int TaskNumber8(std::string_view text) {
  return static_cast<int8_t>(static_cast<uint32_t>(ParseDecimal(text)) & 0xFFu);
}

uint32_t TaskRootKey(std::string_view text) { return static_cast<uint32_t>(ParseDecimal(text)); }

// This is a plain range test on the handle values, with one gap at 0x80000004, so 2147483652 is
// refused.
bool IsPredefinedRootKey(uint32_t root) {
  return root >= 0x80000000u && root <= 0x80000005u && root != 0x80000004u;
}

// Only the low 16 bits count, read as signed: 65537 gives 1 and 40000 gives -25536.
int TaskCount(int32_t number) {
  return static_cast<int16_t>(static_cast<uint32_t>(number) & 0xFFFFu);
}

// Example: "App" becomes "App.lnk" and "App.lnk" stays as it is, but "App.LNK" becomes
// "App.LNK.lnk". A name shorter than four characters always gets the suffix.
std::string WithLnkSuffix(std::string_view name) {
  std::string out(name);
  if (name.size() < 4 || name.substr(name.size() - 4) != ".lnk") out += ".lnk";
  return out;
}

// Only the count matters, not the position: "%Desktop%\x" has two "%" and counts as a placeholder,
// while "50%" or "%a%b%" count as relative.
bool HasPlaceholder(std::string_view text) { return CountChar(text, '%') == 2; }

// Rejects any path of 260 characters or more before splitting. Each component between "\" or "/"
// is then tested, including an empty last one after a trailing separator. A component made only of
// dots and blanks with at least two dots fails, so "..", ". ." and "... " are refused, while "."
// and "a..b" pass.
bool IsSafeTaskPath(std::string_view path) {
  if (path.size() >= kTaskPathLimit) return false;
  // The system drops trailing dots and blanks of a name, so ". ." or "..." are ".." as well.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    size_t dots = CountChar(part, '.');
    if (dots >= 2 && part.find_first_not_of(". ") == std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

// The type is written in signed decimal and the details are appended unchanged. A "|" inside a
// detail therefore becomes a separator when the record is split again with TaskField.
std::string TaskRecord(int type, std::string_view detail) {
  std::string out = std::to_string(type);
  out += '|';
  out += detail;
  return out;
}

std::string TaskRecord(int type, std::string_view detail1, std::string_view detail2) {
  std::string out = TaskRecord(type, detail1);
  out += '|';
  out += detail2;
  return out;
}

std::string TaskRecord(int type, std::string_view detail1, std::string_view detail2,
                       std::string_view detail3) {
  std::string out = TaskRecord(type, detail1, detail2);
  out += '|';
  out += detail3;
  return out;
}

// The root is written as an unsigned decimal, so HKEY_CURRENT_USER gives "6|2147483649|key|name",
// and TaskRootKey reads it back to the same handle value.
std::string RegistryTaskRecord(uint32_t root, std::string_view key, std::string_view name) {
  return TaskRecord(kTaskRegistryValue, std::to_string(root), key, name);
}

// Without a "." the whole text is returned, and a leading "." gives an empty string. For example,
// "my.app.exe" gives "my".
std::string UpToFirstDot(std::string_view text) {
  return std::string(text.substr(0, text.find('.')));
}

std::string UpdaterFileName(std::string_view languageFile) {
  // No language file means no updater file, and the empty result tells CopyUpdaterLanguageFile to
  // copy nothing.
  if (languageFile.empty()) return {};
  std::string name = UpToFirstDot(languageFile) + ".upd";
  // The name comes from the descriptor's language list and is joined to the temporary folder.
  // Cutting at the first "." already ends any step upwards; a name with a drive or a root is
  // refused too, so that no way of joining can read a file from elsewhere into the product.
  return IsSafeEntryName(name) ? name : std::string();
}

std::string ProgLinkFallback(std::string_view progExe) { return UpToFirstDot(progExe); }
