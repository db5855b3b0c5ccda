#pragma once
// Folder kinds and the %Name% placeholders that stand for them, without any system call: the
// folders themselves come from a lookup that the caller passes (the Win32 side hands in
// ResolveFolder, tests hand in a table). A folder value is either empty or ends in a backslash.
#include <string>
#include <string_view>

// Non-negative kinds other than 43 are the shell's folder numbers; the others are our own.
enum FolderKind : int {
  kFolderDesktop = 0,
  kFolderPrograms = 2,
  kFolderMyDocuments = 5,
  kFolderStartUp = 7,
  kFolderFonts = 20,
  kFolderCommonPrograms = 23,
  kFolderAppData = 26,
  kFolderCommonFiles = 43,
  kFolderSystem = -2,
  kFolderWindows = -3,
  kFolderQuickLaunch = -5,
  kFolderProgramFiles = -6,
  kFolderPureBasic = -7,
  kFolderAurora = -9,
  kFolderEmergence = -10,
};

// Folder of a kind, empty or ending in a backslash.
using FolderLookup = std::string (*)(int kind);

// Paths with a drive ("X:\") stay as they are. With fewer than two "%" and the flag set, the path
// is placed under the Program Files folder. Otherwise every known placeholder is replaced, each
// for all of its occurrences, in a fixed order; names are matched case-sensitively.
std::string ExpandPlaceholders(std::string_view path, bool relativeToProgramFiles,
                               FolderLookup lookup);

// The folder placeholders ("%ProgramFiles%", ...), in the order ExpandPlaceholders replaces them.
size_t FolderPlaceholderCount();
std::string_view FolderPlaceholderName(size_t index);
int FolderPlaceholderKind(size_t index);

// Folder of PureBasic from the shell's open command for PureBasic.exe ("<path>\PureBasic.exe"
// "%1"): the text from the second character, without the last six, cut after its last backslash.
std::string PureBasicFolderFromCommand(std::string_view command);

// Folder of an IonicWind tool (Aurora, Emergence BASIC) from its registry value naming the BIN
// folder, or, when that is empty, from the Program Files folder as stored and the fallback name
// ("\Aurora\" or "\EBDev\").
std::string IonicWindFolder(std::string_view binValue, std::string_view programFilesDir,
                            std::string_view fallback);

// Adds a backslash to a non-empty folder that lacks one; an empty folder stays empty.
std::string FolderValue(std::string_view folder);
