#include "core/removal_plan.h"

#include "core/safe_paths.h"
#include "core/text.h"
#include "core/user_task.h"

namespace {

Removal Unsafe() {
  Removal removal;
  removal.kind = RemovalKind::kUnsafe;
  return removal;
}

Removal LinkIn(std::string_view link, std::string_view folder, std::string_view keepFolder) {
  if (folder.empty() || !IsLinkFileName(link) || !IsInsideFolder(link, folder)) return Unsafe();
  Removal removal;
  removal.kind = RemovalKind::kLink;
  removal.path = std::string(link);
  removal.keepFolder = std::string(keepFolder);
  return removal;
}

Removal CopiedFile(std::string_view path, const UninstallPlaces& places) {
  // A copy into the Windows folder may have replaced a file the system and other programs share;
  // removing it could break them, so only copies elsewhere are the product's to remove.
  if (!IsSafeAbsolutePath(path) || path.back() == '\\') return Unsafe();
  if (!places.windows.empty() && IsInsideFolder(path, places.windows)) return Unsafe();
  Removal removal;
  removal.kind = RemovalKind::kFile;
  removal.path = std::string(path);
  // A folder the copy made in the program directory goes with it when it is emptied.
  if (!places.progDir.empty() && IsInsideFolder(path, places.progDir))
    removal.keepFolder = places.progDir;
  return removal;
}

Removal RegistryValue(std::string_view rootText, std::string_view key, std::string_view name) {
  // The root was written as an unsigned decimal; anything else is not the installer's record.
  if (rootText.empty() || rootText.find_first_not_of("0123456789") != std::string_view::npos)
    return Unsafe();
  uint32_t root = TaskRootKey(rootText);
  if (!IsPredefinedRootKey(root) || key.empty() || key[0] == '\\' || key[0] == '/') return Unsafe();
  Removal removal;
  removal.kind = RemovalKind::kRegistryValue;
  removal.root = root;
  removal.key = std::string(key);
  removal.name = std::string(name);
  return removal;
}

Removal Association(std::string_view extension, std::string_view program) {
  // An extension or program name with a separator would address other keys of the shell.
  if (extension.empty() || program.empty() ||
      extension.find_first_of("\\/") != std::string_view::npos ||
      program.find_first_of("\\/:") != std::string_view::npos)
    return Unsafe();
  Removal removal;
  removal.kind = RemovalKind::kAssociation;
  removal.extension = std::string(extension);
  removal.program = std::string(program);
  return removal;
}

}  // namespace

std::string CheckedStartMenu(std::string_view recordStartMenu, std::string_view programs) {
  if (recordStartMenu.empty() || programs.empty()) return {};
  if (IsSameFolder(recordStartMenu, programs) || IsInsideFolder(recordStartMenu, programs))
    return FolderWithBackslash(recordStartMenu);
  return {};
}

Removal PlanTaskRemoval(std::string_view record, const UninstallPlaces& places) {
  // The type is written in decimal by the installer; text that is not a number is no record.
  std::string_view typeText = TaskField(record, 1);
  if (typeText.empty() || typeText.find_first_not_of("0123456789") != std::string_view::npos)
    return Unsafe();
  std::string_view detail = TaskField(record, 2);
  switch (ParseDecimal(typeText)) {
    case kTaskDesktopLink:
    case kTaskDesktopUrl:
      return LinkIn(detail, places.desktop, "");
    case kTaskStartMenuLink:
    case kTaskStartMenuUrl:
      // Subfolders a link name made below the start-menu folder go when they are emptied.
      return LinkIn(detail, places.startMenu, places.startMenu);
    case kTaskStartUpLink:
      return LinkIn(detail, places.startUp, "");
    case kTaskCopyFile:
      return CopiedFile(detail, places);
    case kTaskRegistryValue:
      return RegistryValue(detail, TaskField(record, 3), TaskField(record, 4));
    case kTaskSystemFile: {
      // Only files the product package brought into the program directory are recorded.
      std::string_view path = TaskField(record, 3);
      if (places.progDir.empty() || !IsInsideFolder(path, places.progDir) || path.back() == '\\')
        return Unsafe();
      Removal removal;
      removal.kind = RemovalKind::kRegisteredFile;
      removal.path = std::string(path);
      removal.keepFolder = places.progDir;
      return removal;
    }
    case kTaskAssociation:
      return Association(detail, TaskField(record, 3));
    default:
      return Unsafe();
  }
}

Removal PlanLinkRemoval(std::string_view link, std::string_view folder) {
  if (link.empty()) return {};
  // Without a folder the value is a bare link name: the link was never made.
  if (folder.empty() && !IsAbsolutePath(link)) return {};
  return LinkIn(link, folder, "");
}

bool IsProductCommand(std::string_view command, std::string_view progDir,
                      std::string_view program) {
  if (command.size() < 2 || command[0] != '"' || progDir.empty()) return false;
  size_t close = command.find('"', 1);
  if (close == std::string_view::npos) return false;
  std::string_view path = command.substr(1, close - 1);
  return IsInsideFolder(path, progDir) && EqualsNoCase(FileNamePart(path), program);
}

bool IsProductAssociation(const AssociationState& state, std::string_view extension,
                          std::string_view program, std::string_view progDir, bool ntFamily) {
  if (!IsProductCommand(state.openCommand, progDir, program)) return false;
  if (!ntFamily) return EqualsNoCase(state.extensionClass, program);
  return EqualsNoCase(state.extensionClass, std::string(extension) + "_auto_file") &&
         EqualsNoCase(state.chosenProgram, program);
}
