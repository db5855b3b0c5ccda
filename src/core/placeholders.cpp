#include "core/placeholders.h"

#include "core/text.h"

namespace {
struct Placeholder {
  const char* name;
  int kind;
};
// The order matters only when a folder's own text holds a later placeholder name.
constexpr Placeholder kPlaceholders[] = {
    {"%ProgramFiles%", kFolderProgramFiles}, {"%Windows%", kFolderWindows},
    {"%System%", kFolderSystem},             {"%CommonFiles%", kFolderCommonFiles},
    {"%AppData%", kFolderAppData},           {"%StartUp%", kFolderStartUp},
    {"%QuickLaunch%", kFolderQuickLaunch},   {"%MyDocuments%", kFolderMyDocuments},
    {"%PureBasic%", kFolderPureBasic},       {"%Fonts%", kFolderFonts},
    {"%Emergency%", kFolderEmergence},       {"%Aurora%", kFolderAurora},
};
}  // namespace

size_t FolderPlaceholderCount() { return sizeof(kPlaceholders) / sizeof(kPlaceholders[0]); }
std::string_view FolderPlaceholderName(size_t index) { return kPlaceholders[index].name; }
int FolderPlaceholderKind(size_t index) { return kPlaceholders[index].kind; }

std::string ExpandPlaceholders(std::string_view path, bool relativeToProgramFiles,
                               FolderLookup lookup) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return std::string(path);
  if (CountChar(path, '%') < 2 && relativeToProgramFiles)
    return lookup(kFolderProgramFiles) + std::string(path);
  std::string result(path);
  for (const Placeholder& p : kPlaceholders) {
    // Only ask for folders that are used: some lookups read the registry.
    if (result.find(p.name) == std::string::npos) continue;
    result = ReplaceAll(result, p.name, lookup(p.kind));
  }
  return result;
}

std::string PureBasicFolderFromCommand(std::string_view command) {
  // Drops the opening quote and the closing `.exe" "%1"` tail's last six characters; a shorter
  // or differently laid out value just gives whatever folder its cut text has.
  if (command.size() <= 7) return {};
  std::string_view cut = command.substr(1, command.size() - 7);
  size_t slash = cut.rfind('\\');
  if (slash == std::string_view::npos) return {};
  return std::string(cut.substr(0, slash + 1));
}

std::string IonicWindFolder(std::string_view binValue, std::string_view programFilesDir,
                            std::string_view fallback) {
  if (!binValue.empty())
    return FolderValue(binValue.size() > 3 ? binValue.substr(0, binValue.size() - 3)
                                           : std::string_view());
  return FolderValue(std::string(programFilesDir) + std::string(fallback));
}

std::string FolderValue(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}
