#pragma once
// What the uninstaller may remove for each thing an uninstall record names, decided without any
// system call: each task record, link and association is checked against the folders its kind
// allows, and anything that would reach elsewhere is marked unsafe and left alone.
#include <cstdint>
#include <string>
#include <string_view>

// The folders the record's entries may lie in; each empty or ending in a backslash.
struct UninstallPlaces {
  std::string progDir;    // the program directory (the record's ProgDir, checked by the caller)
  std::string desktop;    // the user's desktop
  std::string programs;   // the user's start-menu Programs folder
  std::string startUp;    // the user's start-up folder
  std::string windows;    // the Windows folder: files there are the system's, never removed
  std::string startMenu;  // the record's start-menu folder when it lies in `programs`, else empty
};

// The record's start-menu folder as a place: itself when it is the Programs folder or lies in it,
// else empty (no start-menu link of the record is then removed).
std::string CheckedStartMenu(std::string_view recordStartMenu, std::string_view programs);

enum class RemovalKind : uint8_t {
  kNothing,         // nothing to remove (an empty value, or a task that leaves nothing)
  kUnsafe,          // names something outside the places its kind allows: skipped
  kLink,            // a shortcut file
  kFile,            // a copied file
  kRegistryValue,   // one registry value
  kRegisteredFile,  // a file of the program directory, unregistered before it is removed
  kAssociation,     // a file association, removed while it still leads to the product
};

struct Removal {
  RemovalKind kind = RemovalKind::kNothing;
  std::string path;        // kLink, kFile, kRegisteredFile
  std::string keepFolder;  // folders emptied between the file and this one go as well
  uint32_t root = 0;       // kRegistryValue: the predefined key's value
  std::string key, name;   // kRegistryValue
  std::string extension;   // kAssociation: without the dot
  std::string program;     // kAssociation: the program's file name
};

// A task record "type|details" as the installer writes it.
Removal PlanTaskRemoval(std::string_view record, const UninstallPlaces& places);

// A link the record names by itself ([StartMenu] values, DesktopIcon): a ".lnk" file inside
// `folder`; nothing when the value is empty or `folder` is unknown and the value names no folder.
Removal PlanLinkRemoval(std::string_view link, std::string_view folder);

// The open command the installer writes for an association, "<program>" "%1": true when it
// starts the program of this file name from inside the program directory.
bool IsProductCommand(std::string_view command, std::string_view progDir,
                      std::string_view program);

// An association as the registry holds it now, each value empty when missing.
struct AssociationState {
  std::string extensionClass;  // NT: HKCR\.ext default; older systems: Software\Classes\.ext
  std::string chosenProgram;   // NT: FileExts\.ext "Application"; older systems: unused
  std::string openCommand;     // the open command of the program's class
};

// The association still leads to the product's program, so removing it takes nothing from
// another program that has taken the extension over since.
bool IsProductAssociation(const AssociationState& state, std::string_view extension,
                          std::string_view program, std::string_view progDir, bool ntFamily);
